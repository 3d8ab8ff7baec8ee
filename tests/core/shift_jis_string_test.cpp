/*
 * Checks that the support String behaves as a value that owns its bytes, mostly by running the
 * same operations on a std::string or a literal and comparing. Storage is judged from outside, by
 * comparing data() pointers and, under AddressSanitizer, by the count of allocated heap bytes.
 */
#include "tests/support/grid/shift_jis_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define RULEWEAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in a nested #if because a preprocessor without __has_feature could not
// parse the call, even behind a defined() check on the same line.
#define RULEWEAVE_ASAN 1
#endif
#endif

#ifdef RULEWEAVE_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace ruleweave::test {
namespace {

// An empty string made in any way owns no block: all of them show the same shared empty
// text, where strings with storage of their own each show their own.
TEST(StringTest, EmptyStringsHoldNoStorage) {
    const String text("abc");
    String appendedNothing;
    appendedNothing.append("");
    appendedNothing.appendRepeated("ab", 0);

    std::vector<String> slots;
    // Room for all slots is taken before the count is read; otherwise growth of the vector would
    // show up as storage of the strings.
    slots.reserve(16);
#ifdef RULEWEAVE_ASAN
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
#endif
    slots.emplace_back();
    slots.emplace_back(std::string_view{});
    slots.emplace_back(slots.front());
    slots.emplace_back(appendedNothing);
    String cleared(text);
    // The copy of "abc" has to give up its block here, as does the one assigned an empty string
    // below; both are still in scope when the bytes are counted again.
    cleared.clear();
    slots.push_back(std::move(cleared));
    String assigned(text);
    assigned = slots.front();
    slots.push_back(assigned);
#ifdef RULEWEAVE_ASAN
    EXPECT_EQ(__sanitizer_get_current_allocated_bytes(), before);
#endif
    for (const String& slot : slots) {
        EXPECT_TRUE(slot.empty());
        EXPECT_STREQ(slot.data(), "");
        EXPECT_EQ(slot.data(), String().data());
    }

    const String first("x");
    const String second(first);
    // Non-empty copies must differ in address, so the equal pointers above come from being empty
    // and not from copies sharing text.
    EXPECT_NE(first.data(), second.data());
}

TEST(StringTest, CopiesAreIndependent) {
    String original("abc");
    String copy(original);
    copy.append("d");
    String assigned;
    assigned = original;
    original.append("x");

    EXPECT_EQ(original, "abcx");
    EXPECT_EQ(copy, "abcd");
    EXPECT_EQ(assigned, "abc");

    const String& alias = assigned;
    // Self-assignment: freeing the old block before copying from it would lose the text.
    assigned = alias;
    EXPECT_EQ(assigned, "abc");

    String moved(std::move(copy));
    EXPECT_EQ(moved, "abcd");
}

TEST(StringTest, KeepsEveryByteItIsGiven) {
    // The length is passed because the text holds a NUL; without it the string would end after
    // "a".
    const std::string bytes("a\0\x84\xaa\xff", 5);
    String text(bytes);
    EXPECT_EQ(text.size(), 5u);
    EXPECT_EQ(text, bytes);
    text.appendRepeated("\x84\xaa", 3);
    EXPECT_EQ(text, bytes + "\x84\xaa\x84\xaa\x84\xaa");
}

TEST(StringTest, AppendingManyTimesKeepsTheText) {
    String text;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        // Pieces run from 0 to 6 bytes, so empty appends recur, the first on a still empty string;
        // i = 8 appends one "i". The total is 5995 bytes.
        const std::string piece(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26));
        text.append(piece);
        expected += piece;
        ASSERT_EQ(text.size(), expected.size());
    }
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace ruleweave::test
