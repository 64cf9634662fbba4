// ledger_check --entries DATA_DIRECTORY prints every index entry; ledger_check --verified
// ENTRIES DATA_DIRECTORY checks what a verification changed against such a listing.
// ledger_check --summary DATA_DIRECTORY prints what the store holds (see ledgerSummary).
// ledger_check --so-sales DATA_DIRECTORY day|month prints the SO sales summary of today or of
// this month as the files make it (see serviceSales).
// ledger_check DATA_DIRECTORY [TABLE]: reads every data file of the directory and exits 0 when
// the store's ledger holds together, else prints the first rule broken and exits 1 (2 on a bad
// call or an unreadable table). It reads the files, never runs a command.
//
// TABLE, the day's expectations worked out beside the scripts, holds lines
//
//   onhand CODE QTY        the stock code's on-hand quantity at this point of the day
//   balance CUSTNO AMOUNT  the customer's closing balance (that of the last transaction)
//
// with blanks between the fields; empty lines and lines starting with '#' are skipped. Codes
// and customers the table leaves out are checked by the other rules alone.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "storage/FileServices.h"
#include "tests/e2e/store_day/LedgerCheck.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--summary") {
        std::cout << ledgerSummary(argv[2]);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--so-sales") {
        char today[9];
        FileServices::todayKey(today);
        const std::string day(today);
        const bool month = std::string(argv[3]) == "month";
        std::cout << serviceSales(argv[2], month ? day.substr(0, 6) + "01" : day,
                                  month ? day.substr(0, 6) + "31" : day)
                  << "\n";
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--entries") {
        std::cout << indexEntries(argv[2]);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--verified") {
        std::ifstream in(argv[2]);
        const std::string before((std::istreambuf_iterator<char>(in)), {});
        const std::string broken = checkVerifiedChanges(before, argv[3]);
        if (broken.empty()) return 0;
        std::cout << "ledger_check: " << broken << "\n";
        return 1;
    }
    if (argc < 2 || argc > 3) {
        std::cerr
            << "usage: ledger_check DATA_DIRECTORY [TABLE] | --summary DATA_DIRECTORY | --entries "
               "DATA_DIRECTORY | --verified ENTRIES DATA_DIRECTORY | --so-sales DATA_DIRECTORY "
               "day|month\n";
        return 2;
    }
    std::error_code notThere;
    if (!std::filesystem::is_directory(argv[1], notThere)) {
        std::cerr << "ledger_check: " << argv[1] << " is no directory\n";
        return 2;
    }
    LedgerTable table;
    std::string error;
    if (argc == 3 && !readLedgerTable(argv[2], table, error)) {
        std::cerr << "ledger_check: " << error << "\n";
        return 2;
    }
    const std::string broken = checkLedger(argv[1], table);
    if (broken.empty()) return 0;
    std::cout << "ledger_check: " << broken << "\n";
    return 1;
}
