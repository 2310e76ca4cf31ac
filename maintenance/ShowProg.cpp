#include "maintenance/ShowProg.h"

#include "platform/core/SysUtils.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>
#include <cmath>

TfmShowProgress* fmShowProgress = nullptr;

QString rstrPerformComplete() {
    return QStringLiteral("ดำเนินการเรียบร้อยแล้ว...");
}

QString rstrShowPerformratio() {
    return QStringLiteral("ดำเนินการแล้ว %d จาก %d รายการ [ %f%%]");
}

namespace {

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

// The window: 243 × 122 client area, two labels and a bar, at the screen's bottom-right corner.
class TProgressWidgetView : public TProgressView {
public:
    explicit TProgressWidgetView(TfmShowProgress& model) : m_model(model) {
        m_form = new QWidget(model.Owner(), Qt::Window | Qt::WindowStaysOnTopHint |
                                                Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                                Qt::WindowSystemMenuHint);
        m_form->setObjectName(model.FormName());
        m_form->setFixedSize(243, 122);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(11);
        m_form->setFont(font);
        m_bar = new QProgressBar(m_form);
        m_bar->setObjectName(QStringLiteral("pgbShowProgress"));
        m_bar->setGeometry(15, 74, 209, 23);
        m_name = new QLabel(m_form);
        m_name->setObjectName(QStringLiteral("lbShowProgramName"));
        m_name->move(15, 21);
        m_total = new QLabel(m_form);
        m_total->setObjectName(QStringLiteral("lbShowTotal"));
        m_total->move(15, 55);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect r = screen->geometry();
            m_form->move(r.width() - m_form->frameGeometry().width() - 28,
                         r.height() - m_form->frameGeometry().height() - 28);
        }
        Update();
    }
    ~TProgressWidgetView() override { delete m_form; }

    void Update() override {
        m_form->setWindowTitle(m_model.Caption());
        m_name->setText(m_model.Label());
        m_name->adjustSize();
        m_total->setText(m_model.TotalLabel());
        m_total->adjustSize();
        m_bar->setRange(m_model.Min(), m_model.Max());
        m_bar->setValue(std::clamp(m_model.Position(), m_model.Min(), m_model.Max()));
    }
    void Show() override { m_form->show(); }
    void Hide() override { m_form->hide(); }

private:
    TfmShowProgress& m_model;
    QWidget* m_form = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_total = nullptr;
};

TProgressViewFactory& factory() {
    static TProgressViewFactory f;
    return f;
}

std::unique_ptr<TProgressView> makeView(TfmShowProgress& model) {
    if (factory())
        return factory()(model);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::make_unique<TProgressWidgetView>(model);
    return std::make_unique<TNullProgressView>();
}

} // namespace

TProgressViewFactory SetProgressViewFactory(TProgressViewFactory f) {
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
    if (!m_useTimer) {
        m_position = std::min(m_position + m_step, m_max);
        changed();
        processMessages();
        return;
    }
    ++m_counter;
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
