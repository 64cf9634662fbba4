#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

// KVINFO.DAT: exactly one record at offset 0, 916 bytes, little-endian, floats IEEE single.
//
// OFFSET SIZE FIELD
//      0    4 dataVersion                float, 4.0 whenever the program writes the file
//      4   37 companyName                NUL-terminated texts from here to companyFax
//     41   37 companyStreet
//     78   37 companyAddress2
//    115   21 companyCity
//    136   21 companyState
//    157   11 companyZip
//    168   13 companyPhone
//    181   13 companyFax
//    194  133 disclaimer1
//    327  133 disclaimer2
//    460    4 localTaxRate               float, percent
//    464    4 gstRate                    float, percent
//    468   17 shipVia
//    485    1 costMethod                 0 last cost, 1 average cost
//    486    1 gstApplies
//    487    1 localTaxTaxesGst
//    488    1 printCompanyInfo           default 1
//    489    1 pricePrecision             2, 3 or 4; default 2
//    490    1 printAllPaymentTypes
//    491    1 (reserved)
//    492    1 priceAdjustWhileReceiving
//    493  181 (reserved)
//    674    4 soLaborRate                float
//    678    4 lateChargePercent          float, percent
//    682    2 soLaborFlags               bit 0 tax on labour, bit 1 GST on labour
//    684  181 soDisclaimer               up to 180 characters
//    865    1 securityEnabled            non-zero: login and menu graying by rights
//    866   50 (reserved)
#pragma pack(push, 1)
struct TConfig {
    float dataVersion;
    char companyName[37];
    char companyStreet[37];
    char companyAddress2[37];
    char companyCity[21];
    char companyState[21];
    char companyZip[11];
    char companyPhone[13];
    char companyFax[13];
    char disclaimer1[133];
    char disclaimer2[133];
    float localTaxRate;
    float gstRate;
    char shipVia[17];
    uint8_t costMethod;
    uint8_t gstApplies;
    uint8_t localTaxTaxesGst;
    uint8_t printCompanyInfo;
    uint8_t pricePrecision;
    uint8_t printAllPaymentTypes;
    uint8_t reserved491;
    uint8_t priceAdjustWhileReceiving;
    uint8_t reserved493[181];
    float soLaborRate;
    float lateChargePercent;
    int16_t soLaborFlags;
    char soDisclaimer[181];
    uint8_t securityEnabled;
    uint8_t reserved866[50];
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(TConfig) == 916);
static_assert(offsetof(TConfig, companyName) == 4);
static_assert(offsetof(TConfig, companyStreet) == 41);
static_assert(offsetof(TConfig, companyAddress2) == 78);
static_assert(offsetof(TConfig, companyCity) == 115);
static_assert(offsetof(TConfig, companyState) == 136);
static_assert(offsetof(TConfig, companyZip) == 157);
static_assert(offsetof(TConfig, companyPhone) == 168);
static_assert(offsetof(TConfig, companyFax) == 181);
static_assert(offsetof(TConfig, disclaimer1) == 194);
static_assert(offsetof(TConfig, disclaimer2) == 327);
static_assert(offsetof(TConfig, localTaxRate) == 460);
static_assert(offsetof(TConfig, gstRate) == 464);
static_assert(offsetof(TConfig, shipVia) == 468);
static_assert(offsetof(TConfig, costMethod) == 485);
static_assert(offsetof(TConfig, pricePrecision) == 489);
static_assert(offsetof(TConfig, priceAdjustWhileReceiving) == 492);
static_assert(offsetof(TConfig, soLaborRate) == 674);
static_assert(offsetof(TConfig, lateChargePercent) == 678);
static_assert(offsetof(TConfig, soLaborFlags) == 682);
static_assert(offsetof(TConfig, soDisclaimer) == 684);
static_assert(offsetof(TConfig, securityEnabled) == 865);

// The configuration in force, read at start-up; only the customization commands change it.
extern TConfig* configRecord;

// Entry pictures of the formatted edit fields, made once at start-up (setUpPictures).
extern std::string price4Picture;  // "-####0.0000"
extern std::string price3Picture;  // "-#####0.000": prices, tax rates, late-charge percentage
extern std::string price2Picture;  // "-######0.00": money amounts, labour rate
extern std::string phonePicture;   // "999'-'999'-'9999"
extern std::string pricePicture;   // one of the three above, by pricePrecision
extern std::string codePicture;    // "[! ]X(16)": codes and ids, upper case
// "X(n)" with n = 16, 11, 11, 11, 11, 31, 26, 21, 21, 11, 19, in this order.
extern std::array<std::string, 11> textPictures;
