#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "storage/TConfig.h"
#include "storage/TCustomer.h"
#include "storage/TextField.h"

// What the document printing tests share: the company and customer of their samples, the rows
// of a report file and its golden file.
namespace printfixture {

inline std::vector<std::string> rowsOf(const std::string& text) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         start = end + 2, end = text.find("\r\n", start)) {
        rows.push_back(text.substr(start, end - start));
    }
    return rows;
}

inline void setCompany(TConfig& c) {
    setFieldText(c.companyName, "Harbour Electronics");
    setFieldText(c.companyStreet, "1 Quay Street");
    setFieldText(c.companyCity, "Portland");
    setFieldText(c.companyState, "OR");
    setFieldText(c.companyZip, "97201");
    setFieldText(c.companyPhone, "503-555-0100");
    setFieldText(c.companyFax, "503-555-0101");
    c.printCompanyInfo = 1;
    c.printAllPaymentTypes = 0;
}

// Customer 7, Jane Smith, with shipping and mailing addresses, phone and fax.
inline void setCustomer(TCustomer& c) {
    c.number = 7;
    setFieldText(c.lastName, "Smith");
    setFieldText(c.firstName, "Jane");
    setFieldText(c.shipStreet1, "12 Harbour Road");
    setFieldText(c.shipCity, "Portland");
    setFieldText(c.shipState, "OR");
    setFieldText(c.shipZip, "97210");
    setFieldText(c.mailStreet1, "PO Box 77");
    setFieldText(c.mailStreet2, "Dock 3");
    setFieldText(c.mailCity, "Portland");
    setFieldText(c.mailState, "OR");
    setFieldText(c.mailZip, "97208");
    setFieldText(c.phone, "555-1234");
    setFieldText(c.fax, "555-9999");
}

// Compares text with tests/sales/golden/NAME; with KV_UPDATE_GOLDEN=1 in the environment it
// writes the file instead (after a meant change).
inline void expectGolden(const std::string& name, const std::string& text) {
    const char* source = std::getenv("KV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path path = std::filesystem::path(source) / "tests/sales/golden" / name;
    if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(golden.str(), text) << name;
}

}  // namespace printfixture
