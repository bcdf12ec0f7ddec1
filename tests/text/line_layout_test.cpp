#include "text_test_support.h"

namespace {

using zendrel::test::CTestTextFrame;
using zendrel::test::TextEngineTest;

class LineLayoutTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        UseFixedWidth();
    }
    CTestTextFrame frame;
};

TEST_F(LineLayoutTest, WordsWrapAfterTheLastSpaceThatFits) {
    SetStory({"aaa bbb ccc ddd"});
    const TextPosition end = LayOut(frame, Rect{0, 0, 60, 200});
    EXPECT_EQ(LineTexts(frame), (std::vector<std::string>{"aaa bbb ", "ccc ddd|"}));
    EXPECT_EQ(end.paragraph, 0);
    EXPECT_EQ(end.offset, 15);
}

}  // namespace
