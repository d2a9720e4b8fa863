#include "platform/masked_text.h"

#include <gtest/gtest.h>

using namespace torgal;

namespace {

// Types `keys` into an empty edit from the first position, as an editor would.
QString typed(const EditMask& mask, const QString& keys) {
    QString edit = mask.blankEdit();
    int caret = 0;
    for (QChar ch : keys) {
        const int next = mask.type(edit, caret, ch);
        if (next >= 0)
            caret = next;
    }
    return mask.textFromEdit(edit);
}

} // namespace

TEST(EditMask, ReadsTheThreeFields) {
    const EditMask price("!9999,99;1");
    EXPECT_EQ(price.length(), 7);
    EXPECT_TRUE(price.leadingBlanks());
    EXPECT_TRUE(price.savesLiterals());
    EXPECT_EQ(price.blank(), u'_');
    EXPECT_TRUE(price.isLiteral(4));
    EXPECT_FALSE(price.isRequired(0));

    const EditMask phone("(999)000-0000;0;*");
    EXPECT_FALSE(phone.leadingBlanks());
    EXPECT_FALSE(phone.savesLiterals());
    EXPECT_EQ(phone.blank(), u'*');
    EXPECT_TRUE(phone.isRequired(5));

    EXPECT_TRUE(EditMask().isEmpty());
    EXPECT_TRUE(EditMask("").isEmpty());
}

// Cell text -> what the editor shows -> cell text again.
TEST(EditMask, FitsCellTextsIntoTheMask) {
    struct Case {
        const char* mask;
        const char* text;
        const char* display;
        const char* textBack;
    };
    const Case cases[] = {
        {"!9999,99;1", "", "____,__", "    ,  "},
        {"!9999,99;1", "5,00", "___5,00", "   5,00"},
        {"!9999,99;1", "12,5", "__12,_5", "  12, 5"},
        {"!9999,99;1", "   5,  ", "___5,__", "   5,  "},
        {"!9999,99;1", "1234,56", "1234,56", "1234,56"},
        {"!9999,99;1", "12345,6", "2345,_6", "2345, 6"}, // too long: "!" keeps the right end
        {"!9999,99;1", "abc", "____,__", "    ,  "},
        {"9999,99;1", "5", "5___,__", "5   ,  "},
        {"!99999,99;1", "0,00", "____0,00", "    0,00"},
        {"!99/99/00;1;_", "", "__.__.__", "  .  .  "},
        {"!99/99/00;1;_", "00.00.00", "00.00.00", "00.00.00"},
        {"!99/99/00;1;_", "5.3.24", "_5._3.24", " 5. 3.24"},
        {"(999)000-0000;0;*", "1234567890", "(123)456-7890", "1234567890"},
        {"(999)000-0000;0;*", "", "(***)***-****", "          "},
        {">LL-00;1;_", "ab-12", "AB-12", "AB-12"},
        {"\\99;1", "95", "95", "95"}, // an escaped 9 is a literal
    };
    for (const Case& c : cases) {
        const EditMask mask(QString::fromUtf8(c.mask));
        const QString edit = mask.editFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(mask.displayFromEdit(edit), QString::fromUtf8(c.display)) << c.mask << " / '" << c.text << "'";
        EXPECT_EQ(mask.textFromEdit(edit), QString::fromUtf8(c.textBack)) << c.mask << " / '" << c.text << "'";
    }
}

TEST(EditMask, TypingFillsPositionsAndAlignsTheText) {
    struct Case {
        const char* mask;
        const char* keys;
        const char* text;
    };
    const Case cases[] = {
        {"!9999,99;1", "5", "   5,  "},
        {"!9999,99;1", "5,5", "   5, 5"},
        {"!9999,99;1", "12,50", "  12,50"},
        {"!9999,99;1", "123456", "1234,56"}, // the fifth digit goes on after the comma
        {"!9999,99;1", "5x-", "   5,  "},    // refused characters change nothing
        {"9999,99;1", "5", "5   ,  "},
        {"!99/99/00;1;_", "050324", "05.03.24"},
        {"!99/99/00;1;_", "5.3.", " 5. 3.  "}, // a typed separator jumps to the next field
        {"#999;1", "-12", "-12 "},
        {"LL;1", "ж1Ё", "жЁ"},
    };
    for (const Case& c : cases) {
        const EditMask mask(QString::fromUtf8(c.mask));
        EXPECT_EQ(typed(mask, QString::fromUtf8(c.keys)), QString::fromUtf8(c.text)) << c.mask << " / " << c.keys;
    }
}

TEST(EditMask, DisplayReadsBack) {
    const EditMask price("!9999,99;1");
    EXPECT_EQ(price.textFromEdit(price.editFromDisplay("5___,__")), "   5,  ");
    EXPECT_EQ(price.textFromEdit(price.editFromDisplay("7,5")), "   7, 5");
}

TEST(EditMask, RequiredPositionsMakeAnEditComplete) {
    const EditMask date("!99/99/00;1;_");
    EXPECT_FALSE(date.isComplete(date.editFromText("05.03.  ")));
    EXPECT_TRUE(date.isComplete(date.editFromText("  .  .24")));
    EXPECT_TRUE(EditMask("!9999,99;1").isComplete(EditMask("!9999,99;1").blankEdit()));
}

TEST(EditMask, CaretStepsOverLiterals) {
    const EditMask date("!99/99/00;1;_");
    EXPECT_EQ(date.nextEditable(2), 3);
    EXPECT_EQ(date.prevEditable(3), 1);
    EXPECT_EQ(date.nextEditable(8), 8);
    EXPECT_EQ(date.prevEditable(0), -1);
    QString edit = date.editFromText("05.03.24");
    date.clearRange(edit, 1, 4);
    EXPECT_EQ(date.textFromEdit(edit), " 0. 3.24");
}
