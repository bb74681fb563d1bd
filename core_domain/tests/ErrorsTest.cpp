/*
 * Compares complete error texts, so a changed prefix or punctuation mark fails.
 */
#include "core_domain/Errors.h"

#include <gtest/gtest.h>

using namespace zp;

TEST(ErrorTexts, FollowTheArgumentAndStateForms) {
    // The wording is "argument(s)" without a value and "argument" with one; passing false prints
    // the value 7 unquoted.
    EXPECT_STREQ(InvalidArgumentError::withMessage("x").what(), "Invalid argument(s): x");
    EXPECT_STREQ(InvalidArgumentError("id", "必填").what(), "Invalid argument(s) (id): 必填");
    EXPECT_STREQ(InvalidArgumentError("n", "too big", "7", false).what(), "Invalid argument (n): too big: 7");
    EXPECT_STREQ(StateError("行不存在").what(), "Bad state: 行不存在");
}

TEST(ErrorTexts, DomainValidationPrefixesTheMessage) {
    DomainValidationException e("title 不能为空");
    EXPECT_STREQ(e.what(), "DomainValidationException: title 不能为空");
    EXPECT_EQ(e.message(), "title 不能为空");
    // what() must give the same text through the base class.
    const ZenPlotException& base = e;
    EXPECT_STREQ(base.what(), e.what());
}
