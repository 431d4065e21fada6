// The search window: buttons, find keys, targets and the mended replace faults.
#include "editor/colormemo.h"
#include "editor/find_form.h"
#include "editor/rulesets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orvix;

namespace {

class FindFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.Engine().ShowMessage = [this](const QString &m) { messages << m; };
        form.Engine().Confirm = [this](const QString &) { return answer; };
        for (auto *m : {&a, &b}) {
            m->resize(300, 200);
            m->show();
        }
        a.setPlainText(QStringLiteral("select 1 from dual; SELECT 2 FROM dual;"));
        b.setPlainText(QStringLiteral("aaa"));
    }
    void search(const char *find, const char *replace = "")
    {
        form.FindText->setText(QString::fromUtf8(find));
        form.ReplaceText->setText(QString::fromUtf8(replace));
    }
    void select(TColorMemo &m, int start, int length)
    {
        QTextCursor c(m.document());
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        m.setTextCursor(c);
    }
    void activate(bool on)
    {
        QEvent e(on ? QEvent::WindowActivate : QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&form, &e);
    }

    TFind_Form form;
    TColorMemo a, b;
    QStringList messages;
    bool answer = true;
};

TEST_F(FindFormTest, FindFirstThenNext)
{
    form.SetTarget(&a);
    search("select");
    form.show();
    form.Button1Click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(a.textCursor().selectionStart(), 0);
    EXPECT_EQ(a.textCursor().selectedText(), "select");
    form.Button2Click();
    EXPECT_EQ(a.textCursor().selectionStart(), 20);
    form.Button2Click();
    EXPECT_EQ(messages, QStringList{"select not found."});
    form.CheckBox1->setChecked(true);
    form.Button1Click();
    form.Button2Click();  // case-sensitive: SELECT is not select
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(FindFormTest, FindKeys)
{
    // No search text: the key only shows the window for the editor.
    EXPECT_TRUE(form.EditorKey(&a, Qt::Key_F3));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Target(), &a);
    form.hide();
    search("a", "b");
    EXPECT_TRUE(form.EditorKey(&b, Qt::Key_F3));
    EXPECT_EQ(form.Target(), &b);
    EXPECT_EQ(b.textCursor().selectionStart(), 0);
    EXPECT_TRUE(form.EditorKey(&b, Qt::Key_F4));
    EXPECT_EQ(b.toPlainText(), "baa");
    EXPECT_TRUE(form.EditorKey(&b, Qt::Key_F5));
    EXPECT_EQ(b.toPlainText(), "bbb");
    EXPECT_FALSE(form.EditorKey(&b, Qt::Key_F6));
}

TEST_F(FindFormTest, ReplaceAllIsOneUndoStepAndRestoresColouring)
{
    form.SetTarget(&b);
    search("a", "aa");
    form.Button4Click();
    EXPECT_EQ(b.toPlainText(), "aaaaaa");
    EXPECT_EQ(messages, QStringList{"a replaced with aa in 3 place(s)."});
    b.setColorRules(FullSqlRules());
    form.Button4Click();
    for (int i = 0; i < b.ColorRules().Count(); ++i)
        EXPECT_TRUE(b.ColorRules().Items(i).Enabled());
    b.undo();
    EXPECT_EQ(b.toPlainText(), "aaaaaa");
    b.undo();
    EXPECT_EQ(b.toPlainText(), "aaa");
}

TEST_F(FindFormTest, ReplaceAllWithEmptySearchTextReturns)
{
    form.SetTarget(&b);
    search("", "x");
    form.Button4Click();
    EXPECT_EQ(b.toPlainText(), "aaa");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FindFormTest, ReplaceAllVerifyNoReplacesNothing)
{
    form.SetTarget(&b);
    form.CheckBox2->setChecked(true);
    answer = false;
    search("a", "b");
    form.Button4Click();
    EXPECT_EQ(b.toPlainText(), "aaa");
    EXPECT_EQ(messages, QStringList{"a not found."});
}

TEST_F(FindFormTest, ReplaceOnlyAMatchingSelection)
{
    form.SetTarget(&a);
    search("select", "x");
    select(a, 9, 4);  // "from"
    form.Button3Click();
    EXPECT_EQ(a.toPlainText(), "select 1 from dual; SELECT 2 FROM dual;");
    select(a, 20, 6);  // "SELECT", case-insensitive
    form.Button3Click();
    EXPECT_EQ(a.toPlainText(), "select 1 from dual; x 2 FROM dual;");
}

TEST_F(FindFormTest, ClosedTargetFallsBackToThePreviousOne)
{
    auto closing = std::make_unique<TColorMemo>();
    closing->setPlainText(QStringLiteral("nothing here"));
    closing->show();
    form.SetTarget(&a);
    activate(true);
    activate(false);  // a becomes the previous target
    form.SetTarget(closing.get());
    activate(true);
    activate(false);
    closing.reset();  // its window was closed
    activate(true);
    EXPECT_EQ(form.Target(), &a);
    search("dual");
    form.Button2Click();
    EXPECT_EQ(a.textCursor().selectedText(), "dual");
}

} // namespace
