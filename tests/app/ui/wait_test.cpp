#include "app/ui/Wait.h"
#include "support/widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace torgal;
using torgal::test::child;

namespace {

// Counts the events of one type a widget receives.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type) : type_(type) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

// Receives posted user events.
class Receiver : public QObject {
public:
    int received = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++received;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(TFormWait, Layout) {
    TFormWait wait;
    wait.showAndRepaint();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
    const auto* image = child<QLabel>(&wait, "Image1");
    const auto* text = child<QLabel>(&wait, "Label1");
    const auto* bar = child<QProgressBar>(&wait, "Gauge1");
    ASSERT_TRUE(image && text && bar);
    EXPECT_EQ(wait.windowTitle(), "Подождите...");
    EXPECT_EQ(text->text(), "Загрузка данных...");
    ASSERT_FALSE(image->pixmap().isNull());
    EXPECT_TRUE(image->hasScaledContents());

    // The picture fills the client area above the gauge, which runs along the whole bottom.
    const QRect client = wait.rect();
    EXPECT_EQ(image->geometry(), QRect(0, 0, client.width(), client.height() - bar->height()));
    EXPECT_EQ(bar->geometry().bottom(), client.bottom());
    EXPECT_EQ(bar->width(), client.width());
    // The text sits at the picture's lower right corner, over it.
    const QRect label = text->geometry();
    EXPECT_EQ(label.right(), image->geometry().right());
    EXPECT_EQ(label.bottom(), image->geometry().bottom());
    EXPECT_GT(label.left(), client.width() / 3);
    EXPECT_GT(wait.children().indexOf(text), wait.children().indexOf(image)); // drawn on top
}

TEST(TFormWait, IsCentredOnTheScreenOrOnTheForm) {
    TFormWait wait;
    wait.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
    const QPoint screenCentre = wait.screen()->availableGeometry().center();
    EXPECT_LE((wait.frameGeometry().center() - screenCentre).manhattanLength(), 4);

    QWidget form;
    form.setGeometry(40, 60, 900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    wait.centreOn(&form);
    EXPECT_LE((wait.frameGeometry().center() - form.frameGeometry().center()).manhattanLength(), 4);
}

TEST(TFormWait, GaugeSemantics) {
    TFormWait wait;
    Progress& gauge = wait;
    const QProgressBar* bar = child<QProgressBar>(&wait, "Gauge1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(gauge.maximum(), 100);
    EXPECT_EQ(gauge.position(), 0);

    enum Op { SetMax, SetPos };
    struct Step {
        Op op;
        int value;
        int max, pos; // as the gauge reports them afterwards
        int barMax;   // what the bar shows
    };
    const std::vector<Step> steps = {
        {SetPos, 40, 100, 40, 100},   {SetPos, 150, 100, 100, 100}, // beyond the maximum: stops at it
        {SetPos, -5, 100, 0, 100},    {SetPos, 60, 100, 60, 100},
        {SetMax, 250, 250, 60, 250},                            // a larger maximum keeps the position
        {SetPos, 250, 250, 250, 250}, {SetMax, 30, 30, 30, 30}, // a smaller one pulls the position down
        {SetMax, 0, 0, 0, 1},                                   // an empty range shows an empty gauge, not a busy one
        {SetPos, 5, 0, 0, 1},         {SetMax, -7, 0, 0, 1},
        {SetMax, 100, 100, 0, 100},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << (s.op == SetMax ? "max " : "pos ") << s.value);
        if (s.op == SetMax)
            gauge.setMaximum(s.value);
        else
            gauge.setPosition(s.value);
        EXPECT_EQ(gauge.maximum(), s.max);
        EXPECT_EQ(gauge.position(), s.pos);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), s.barMax);
        EXPECT_EQ(bar->value(), s.pos);
    }
}

TEST(TFormWait, LoaderAdvancesTheGaugeAndItPaints) {
    TFormWait wait;
    wait.showAndRepaint();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wait));
    EventCounter paints(child<QProgressBar>(&wait, "Gauge1"), QEvent::Paint);

    // As the sheet loader does: the maximum is the row count, steps of 20 up to it.
    Progress& gauge = wait;
    gauge.setMaximum(45);
    std::vector<int> seen;
    for (int rows = 1; rows <= 45; ++rows) {
        if (rows - gauge.position() > 20 && gauge.position() < gauge.maximum()) {
            gauge.setPosition(gauge.position() + 20);
            gauge.processEvents();
            seen.push_back(gauge.position());
        }
    }
    EXPECT_EQ(seen, std::vector<int>({20, 40}));
    gauge.setPosition(gauge.position() + 20);
    EXPECT_EQ(gauge.position(), 45);
    EXPECT_EQ(child<QProgressBar>(&wait, "Gauge1")->value(), 45);
    EXPECT_GE(paints.count, 2); // processEvents let the gauge repaint during the "load"
}

TEST(TFormWait, ProcessEventsAndActivationDeliverPendingEvents) {
    TFormWait wait;
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    wait.processEvents();
    EXPECT_EQ(receiver.received, 1);

    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&wait, &activate);
    EXPECT_EQ(receiver.received, 2);
}
