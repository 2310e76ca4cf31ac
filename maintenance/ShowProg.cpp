/*
 * Implements the progress window model and picks its view. TfmShowProgress holds counters and
 * texts, and every setter stores its value and calls changed, which pushes the whole state to the
 * view through Update. The text setters and the steps also let pending Qt events run, so the
 * window repaints during long jobs. The view comes from makeView at construction: an installed
 * factory, else the Qt window when a QApplication runs, else a view that does nothing. The
 * destructor clears fmShowProgress when it points at the object being destroyed.
 */
#include "maintenance/ShowProg.h"

#include "platform/core/SysUtils.h"
#include "ui_ShowProg.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

TfmShowProgress* fmShowProgress = nullptr;

QString rstrPerformComplete() {
    return QStringLiteral("ดำเนินการเรียบร้อยแล้ว...");
}

QString rstrShowPerformratio() {
    return QStringLiteral("ดำเนินการแล้ว %d จาก %d รายการ [ %f%%]");
}

namespace {

// Without an application instance there is no event loop to drain, so the call is skipped.
void processMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

class TNullProgressView : public TProgressView {
public:
    void Update() override {}
    void Show() override {}
    void Hide() override {}
};

// The window of the form file: 243 × 122, two labels and a bar, at the screen's bottom-right
// corner, 28 pixels in from the edges.
class TProgressWidgetView : public TProgressView {
public:
    explicit TProgressWidgetView(TfmShowProgress& model)
        : m_model(model), m_ui(std::make_unique<Ui::TfmShowProgressForm>()) {
        m_form = new QWidget(model.Owner(), Qt::Window | Qt::WindowStaysOnTopHint |
                                                Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                                Qt::WindowSystemMenuHint);
        m_ui->setupUi(m_form);
        m_form->setObjectName(model.FormName());
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect r = screen->geometry();
            // On a 1920 × 1080 screen, a 243 × 122 form lands at x 1649, y 930.
            m_form->move(r.width() - m_form->width() - 28, r.height() - m_form->height() - 28);
        }
        Update();
    }
    ~TProgressWidgetView() override { delete m_form; }

    void Update() override {
        m_form->setWindowTitle(m_model.Caption());
        m_ui->lbShowProgramName->setText(m_model.Label());
        m_ui->lbShowTotal->setText(m_model.TotalLabel());
        m_ui->pgbShowProgress->setRange(m_model.Min(), m_model.Max());
        // The position is clamped into the bar's range before it is set, so a position past m_max
        // shows as a full bar.
        m_ui->pgbShowProgress->setValue(std::clamp(m_model.Position(), m_model.Min(), m_model.Max()));
    }
    void Show() override { m_form->show(); }
    void Hide() override { m_form->hide(); }

private:
    TfmShowProgress& m_model;
    std::unique_ptr<Ui::TfmShowProgressForm> m_ui;
    QWidget* m_form = nullptr;
};

TProgressViewFactory& factory() {
    static TProgressViewFactory f;
    return f;
}

std::unique_ptr<TProgressView> makeView(TfmShowProgress& model) {
    // A non-empty factory wins even when it returns null; the constructor then falls back to the
    // null view.
    if (factory())
        return factory()(model);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::make_unique<TProgressWidgetView>(model);
    return std::make_unique<TNullProgressView>();
}

} // namespace

TProgressViewFactory SetProgressViewFactory(TProgressViewFactory f) {
    // Hands back the previous factory so a caller can put it back later; views already made keep
    // the view they got.
    TProgressViewFactory old = std::move(factory());
    factory() = std::move(f);
    return old;
}

TfmShowProgress::TfmShowProgress(QWidget* owner, const QString& formName)
    : m_owner(owner), m_formName(formName), m_caption(formName), m_totalLabel(QStringLiteral("งานทั้งหมด")) {
    m_view = makeView(*this);
    if (!m_view)
        m_view = std::make_unique<TNullProgressView>();
}

TfmShowProgress::~TfmShowProgress() {
    if (fmShowProgress == this)
        fmShowProgress = nullptr;
}

void TfmShowProgress::changed() {
    m_view->Update();
}

void TfmShowProgress::PutMaxProgress(std::int32_t Steps) {
    // With Steps 100 the bar runs 0..101 and the interval is nearbyint(2.5) = 2. Steps 60 gives
    // 1.5, which becomes 2, and Steps 20 gives 0.5, which becomes 0.
    m_max = Steps + 1;
    m_step = 1;
    m_interval = static_cast<std::int32_t>(std::nearbyint(Steps * 0.025)); // ties to even
    changed();
}

void TfmShowProgress::PutFormCaption(const QString& Text) {
    m_caption = Text;
    changed();
}

void TfmShowProgress::PutLabel(const QString& Text) {
    m_label = Text;
    changed();
    processMessages();
}

void TfmShowProgress::PutTotalLabel(const QString& Text) {
    m_totalLabel = Text;
    changed();
    processMessages();
}

void TfmShowProgress::SetUseTimer(bool Flag) {
    m_useTimer = Flag;
    processMessages();
}

void TfmShowProgress::NextStep() {
    // Without the timer flag, each call moves the bar by m_step, stops at m_max, and always
    // repaints.
    if (!m_useTimer) {
        m_position = std::min(m_position + m_step, m_max);
        changed();
        processMessages();
        return;
    }
    ++m_counter;
    // In timer mode every call counts, but the view changes only every m_interval calls. An
    // interval below 2, or a counter at the end, shows the completion text at once. With m_max 101
    // and interval 2, call 4 sets position 4 and a ratio of 4 of 101, about 3.96 percent, while
    // call 5 returns without an update.
    if (m_max <= m_counter || m_interval < 2) {
        m_position = std::min(m_counter, m_max);
        m_label = rstrPerformComplete();
    } else if (m_counter % m_interval == 0) {
        m_position = m_counter;
        m_label = zv::Format(rstrShowPerformratio(), {m_counter, m_max, m_counter * 100.0 / m_max});
    } else {
        return;
    }
    changed();
    processMessages();
}

void TfmShowProgress::Show() {
    // The label and position are reset before showing, so a reused window starts from an empty
    // label at 0.
    m_label.clear();
    m_position = 0;
    m_step = 1;
    m_visible = true;
    changed();
    m_view->Show();
}

void TfmShowProgress::Hide() {
    m_visible = false;
    m_view->Hide();
}
