/*
 * Pins the byte positions of the user record's fields by filling a record, copying it out as raw
 * bytes and looking at chosen bytes of the fields, so that a changed order, size or padding is
 * noticed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "storage/TUser.h"

namespace {

TEST(UserRecordLayout, FieldsLandOnTheirBytes) {
    TUser user{};
    std::strcpy(user.userId, "ABCDEFGHIJKLMNO");
    std::strcpy(user.userName, "Pat Example");
    user.beingEdited = 1;
    user.password = 0x11223344;
    user.manager = 0x0102;
    user.createInvoices = 0x0304;
    user.addEditUsers = 0x0506;
    user.deleted = 1;
    user.passwordForm = 1;
    user.passwordSalt[0] = 0xA1;
    user.passwordSalt[15] = 0xA2;
    user.passwordHash[0] = 0xB1;
    user.passwordHash[31] = 0xB2;

    unsigned char bytes[198];
    std::memcpy(bytes, &user, sizeof bytes);
    struct Case {
        std::size_t offset;
        unsigned char value;
    };
    // Numbers lie low byte first without padding: 0x11223344 runs from 0x44 at 65 to 0x11 at 68.
    const Case cases[] = {
        {4, 'A'},   {18, 'O'},   {19, 0},     {20, 'P'},   {64, 1},     {65, 0x44},  {68, 0x11},
        {69, 0x02}, {70, 0x01},  {71, 0x04},  {72, 0x03},  {145, 0x06}, {146, 0x05}, {147, 1},
        {148, 1},   {149, 0xA1}, {164, 0xA2}, {165, 0xB1}, {196, 0xB2}, {197, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(bytes[c.offset], c.value);
    }
}

}  // namespace
