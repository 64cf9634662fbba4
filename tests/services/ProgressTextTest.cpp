/*
 * Checks the one-line progress text, a title followed by either a moving marker or the current
 * record. Each step gets the record text and a time in seconds, and answers a line only when that
 * second differs from the last one shown. The marker moves with each line answered, even when a
 * record hides it.
 */
#include "services/ProgressText.h"

#include <gtest/gtest.h>

namespace {
TEST(ProgressTextTest, FirstStepShowsTheFirstMarker) {
    ProgressText text("Packing Stock Codes");
    EXPECT_EQ(
        std::optional<std::string>("Packing Stock Codes " + std::string(ProgressText::frame(0))),
        text.step("", 1000));
}

TEST(ProgressTextTest, MarkerRunsThroughFiveFramesAndStartsAgain) {
    ProgressText text("T");
    // Twelve steps pass the end of the five frames twice: second 5 shows frame 0 again and second
    // 11 shows frame 1.
    for (int second = 0; second < 12; ++second) {
        SCOPED_TRACE(second);
        const std::optional<std::string> line = text.step(nullptr, 100 + second);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(std::string("T ") + ProgressText::frame(second % 5), *line);
    }
}

TEST(ProgressTextTest, ChangesAtMostOnceASecond) {
    ProgressText text("Verifying");
    ASSERT_TRUE(text.step("", 500).has_value());
    EXPECT_FALSE(text.step("", 500).has_value());
    // Record text does not get round the limit either.
    EXPECT_FALSE(text.step("17", 500).has_value());
    // The marker did not move during the quiet second.
    EXPECT_EQ(std::optional<std::string>(std::string("Verifying ") + ProgressText::frame(1)),
              text.step("", 501));
}

TEST(ProgressTextTest, RecordTextTakesThePlaceOfTheMarker) {
    ProgressText text("Printing");
    EXPECT_EQ(std::optional<std::string>("Printing 12345"), text.step("12345", 7));
    // The marker still advanced: the next empty step shows the frame after the first.
    EXPECT_EQ(std::optional<std::string>(std::string("Printing ") + ProgressText::frame(1)),
              text.step("", 8));
}

TEST(ProgressTextTest, FramesAreABlockMovingAcrossFourDots) {
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::string frame = ProgressText::frame(i);
        // For i = 2 this is two dots, the block and two dots.
        EXPECT_EQ(std::string(static_cast<std::size_t>(i), '.') + "\u2588" +
                      std::string(static_cast<std::size_t>(4 - i), '.'),
                  frame);
    }
}
}  // namespace
