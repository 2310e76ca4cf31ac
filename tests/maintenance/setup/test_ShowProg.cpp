// The progress window's bar, interval and texts, with and without the timer flag.

#include "maintenance/ShowProg.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// PutMaxProgress(n) gives the bar a maximum of n + 1, here 11, so ten steps leave it one short of
// full and the extra steps stop at 11.
TEST(ShowProgress, TenStepsShowTenOfEleven) {
    TfmShowProgress form;
    form.PutMaxProgress(10);
    form.Show();
    for (int i = 0; i < 10; ++i)
        form.NextStep();
    EXPECT_EQ(form.Position(), 10);
    EXPECT_EQ(form.Max(), 11);
    form.NextStep();
    form.NextStep();
    EXPECT_EQ(form.Position(), 11) << "the bar stops at its maximum";
}

struct IntervalCase {
    int steps;
    int interval;
};

TEST(ShowProgress, IntervalRoundsHalfToEven) {
    // Each expected interval is steps / 40 rounded half to even: 200 gives 5, 100 gives 2.5 and so
    // 2, 140 gives 3.5 and so 4, 60 gives 2, 59 gives 1, and 20 gives 0.5 and so 0.
    const IntervalCase cases[] = {{200, 5}, {100, 2}, {140, 4}, {60, 2}, {59, 1}, {20, 0}, {0, 0}};
    for (const IntervalCase& c : cases) {
        TfmShowProgress form;
        form.PutMaxProgress(c.steps);
        EXPECT_EQ(form.Interval(), c.interval) << c.steps;
    }
}

TEST(ShowProgress, TimerShowsRatioAtEachInterval) {
    TfmShowProgress form;
    form.PutMaxProgress(200);
    // With the timer flag and 200 steps the interval is 5, so the label and the bar refresh only
    // on every fifth step.
    form.SetUseTimer(true);
    form.Show();
    for (int i = 1; i <= 4; ++i)
        form.NextStep();
    EXPECT_EQ(form.Label(), QString()) << "nothing changes between intervals";
    EXPECT_EQ(form.Position(), 0);
    form.NextStep();
    // The ratio is taken against the bar maximum of 201, not the 200 steps: 5 / 201 is 2.487%,
    // shown with two decimals as 2.49.
    EXPECT_EQ(form.Label(), QStringLiteral("ดำเนินการแล้ว 5 จาก 201 รายการ [ 2.49%]"));
    EXPECT_EQ(form.Position(), 5);
    for (int i = 6; i <= 200; ++i)
        form.NextStep();
    EXPECT_EQ(form.Position(), 200);
    // At 200 of 201 the completion text must not show yet; only the 201st step brings it.
    EXPECT_NE(form.Label(), rstrPerformComplete());
    form.NextStep();
    EXPECT_EQ(form.Label(), QStringLiteral("ดำเนินการเรียบร้อยแล้ว..."));
}

TEST(ShowProgress, TimerWithFewStepsCompletesEveryStep) {
    TfmShowProgress form;
    // By the interval rule, 40 steps give an interval of 1; with it, the first step already shows
    // the completion text and moves the bar.
    form.PutMaxProgress(40);
    form.SetUseTimer(true);
    form.Show();
    form.NextStep();
    EXPECT_EQ(form.Label(), QStringLiteral("ดำเนินการเรียบร้อยแล้ว..."));
    EXPECT_EQ(form.Position(), 1);
}

TEST(ShowProgress, ShowClearsLabelAndBar) {
    TfmShowProgress form;
    form.PutMaxProgress(5);
    form.PutLabel(QStringLiteral("x"));
    form.NextStep();
    // Show comes after a label and a step, so the checks see its reset of the label, the bar and
    // the total caption.
    form.Show();
    EXPECT_EQ(form.Label(), QString());
    EXPECT_EQ(form.Position(), 0);
    EXPECT_EQ(form.TotalLabel(), QStringLiteral("งานทั้งหมด"));
}

TEST(ShowProgress, ViewFactoryReceivesUpdates) {
    struct CountingView : TProgressView {
        int* updates;
        explicit CountingView(int* u) : updates(u) {}
        void Update() override { ++*updates; }
        void Show() override {}
        void Hide() override {}
    };
    int updates = 0;
    const TProgressViewFactory old =
        SetProgressViewFactory([&](TfmShowProgress&) { return std::make_unique<CountingView>(&updates); });
    {
        // The form lives in its own block so that it, and the view pointing at updates, is
        // destroyed before the factory is restored.
        TfmShowProgress form;
        form.PutMaxProgress(3);
        form.NextStep();
    }
    SetProgressViewFactory(old);
    // Over its whole life, a form that sets a maximum of 3 and steps once makes exactly two Update
    // calls.
    EXPECT_EQ(updates, 2);
}

TEST(ShowProgress, WindowShowsTheModel) {
    TfmShowProgress form;
    QWidget* window = nullptr;
    // The window is found by its object name among the top-level widgets, so constructing the form
    // must create it; if several match, the last one wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("fmShowProgress"))
            window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(243, 122));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form.PutMaxProgress(4);
    form.PutFormCaption(QStringLiteral("สำเนาข้อมูล"));
    form.Show();
    form.PutLabel(QStringLiteral("กำลังสำเนาแฟ้ม ADDRBOOK ......."));
    form.NextStep();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("สำเนาข้อมูล"));
    const auto* label = window->findChild<QLabel*>(QStringLiteral("lbShowProgramName"));
    const auto* total = window->findChild<QLabel*>(QStringLiteral("lbShowTotal"));
    const auto* bar = window->findChild<QProgressBar*>(QStringLiteral("pgbShowProgress"));
    ASSERT_TRUE(label && total && bar);
    EXPECT_EQ(label->text(), QStringLiteral("กำลังสำเนาแฟ้ม ADDRBOOK ......."));
    EXPECT_EQ(total->text(), QStringLiteral("งานทั้งหมด"));
    EXPECT_EQ(bar->maximum(), 5);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(label->geometry().topLeft(), QPoint(15, 21));
    EXPECT_EQ(bar->geometry(), QRect(15, 74, 209, 23));
}

} // namespace
