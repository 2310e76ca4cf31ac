#pragma once
// The progress window of long maintenance jobs: a model that counts steps and holds the texts,
// shown through a view. Programs with a widget application get a small stay-on-top window; a
// process without one (tests, services) gets a view that shows nothing.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// What a view shows; every call comes after the model changed.
class TProgressView {
public:
    virtual ~TProgressView() = default;
    virtual void Update() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class TfmShowProgress {
public:
    // The view comes from the view factory (see SetProgressViewFactory).
    explicit TfmShowProgress(QWidget* owner = nullptr,
                             const QString& formName = QStringLiteral("fmShowProgress"));
    ~TfmShowProgress();
    TfmShowProgress(const TfmShowProgress&) = delete;
    TfmShowProgress& operator=(const TfmShowProgress&) = delete;

    // Bar range 0 .. Steps + 1, step 1; the update interval is Steps × 0.025 rounded half to even.
    void PutMaxProgress(std::int32_t Steps);
    void PutFormCaption(const QString& Text);
    void PutLabel(const QString& Text);
    void PutTotalLabel(const QString& Text);
    void SetUseTimer(bool Flag);
    void NextStep();
    // FormShow: empty label, bar at 0, step 1; then the view shows.
    void Show();
    void Hide();

    const QString& Caption() const { return m_caption; }
    const QString& Label() const { return m_label; }
    const QString& TotalLabel() const { return m_totalLabel; }
    std::int32_t Position() const { return m_position; }
    std::int32_t Min() const { return 0; }
    std::int32_t Max() const { return m_max; }
    std::int32_t Interval() const { return m_interval; }
    bool Visible() const { return m_visible; }
    QWidget* Owner() const { return m_owner; }
    const QString& FormName() const { return m_formName; }

private:
    void changed();

    QWidget* m_owner;
    QString m_formName;
    QString m_caption;
    QString m_label;
    QString m_totalLabel;
    std::int32_t m_max = 100;
    std::int32_t m_position = 0;
    std::int32_t m_step = 1;
    std::int32_t m_counter = 0;
    std::int32_t m_interval = 0;
    bool m_useTimer = false;
    bool m_visible = false;
    std::unique_ptr<TProgressView> m_view;
};

// The window a backup or restore shows while it runs (nullptr otherwise).
extern TfmShowProgress* fmShowProgress;

// Makes the view of a new progress window. The default gives the Qt window when a widget
// application runs, else a view that shows nothing. An empty function restores the default.
using TProgressViewFactory = std::function<std::unique_ptr<TProgressView>(TfmShowProgress&)>;
TProgressViewFactory SetProgressViewFactory(TProgressViewFactory factory);

// Texts of the window.
QString rstrPerformComplete();
QString rstrShowPerformratio();
