#include "platform/masked_line_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace torgal;

namespace {

struct Field {
    MaskedLineEdit edit;
    QStringList edited;

    explicit Field(const QString& mask) {
        edit.setEditMask(mask);
        QObject::connect(&edit, &MaskedLineEdit::maskedTextEdited, [this](const QString& t) { edited << t; });
    }
    void type(const QString& text) {
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
};

} // namespace

TEST(MaskedLineEdit, ProgramWritesAreShownButNotReported) {
    Field f("!99/99/00;1;_");
    f.edit.setMaskedText("00.00.00");
    EXPECT_EQ(f.edit.text(), "00.00.00");
    EXPECT_EQ(f.edit.maskedText(), "00.00.00");
    f.edit.setMaskedText("");
    EXPECT_EQ(f.edit.text(), "__.__.__");
    EXPECT_FALSE(f.edit.isComplete());
    EXPECT_TRUE(f.edited.isEmpty());
}

TEST(MaskedLineEdit, CaretKeysStepOverLiteralsAndDeleteUnfills) {
    Field f("!99/99/00;1;_");
    f.edit.setMaskedText("05.03.24");
    QTest::keyClick(&f.edit, Qt::Key_Home);
    QTest::keyClick(&f.edit, Qt::Key_Right);
    QTest::keyClick(&f.edit, Qt::Key_Right);
    EXPECT_EQ(f.edit.cursorPosition(), 3) << "the caret jumps over the separator";
    QTest::keyClick(&f.edit, Qt::Key_Delete);
    EXPECT_EQ(f.edit.text(), "05._3.24");
    f.type("1");
    EXPECT_EQ(f.edit.maskedText(), "05.13.24");
    QTest::keyClick(&f.edit, Qt::Key_Left);
    QTest::keyClick(&f.edit, Qt::Key_Left);
    EXPECT_EQ(f.edit.cursorPosition(), 1);
    QTest::keyClick(&f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit.maskedText(), " 5.13.24");
    EXPECT_EQ(f.edited, (QStringList{"05. 3.24", "05.13.24", " 5.13.24"}));
}

TEST(MaskedLineEdit, SelectionIsReplacedAndPasteGoesThroughTheMask) {
    Field f("!9999,99;1");
    f.edit.setMaskedText("12,50");
    f.edit.selectAll();
    f.type("7");
    EXPECT_EQ(f.edit.maskedText(), "   7,  ");
    QGuiApplication::clipboard()->setText("3x,25");
    f.edit.selectAll();
    QTest::keyClick(&f.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit.text(), "3___,25");
    EXPECT_EQ(f.edit.maskedText(), "   3,25");
    QTest::keyClick(&f.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.edit.maskedText(), "   3,25") << "no undo behind the mask's back";
}

TEST(MaskedLineEdit, WithoutAMaskItIsAPlainLineEdit) {
    Field f("");
    f.type(QString::fromUtf8("Пиво 0,5"));
    EXPECT_EQ(f.edit.maskedText(), QString::fromUtf8("Пиво 0,5"));
    EXPECT_EQ(f.edited.size(), 8);
    f.edit.setEditMask("!9999,99;1");
    EXPECT_EQ(f.edit.maskedText(), "   0, 5") << "switching the mask on fits the text in";
}
