#pragma once
// A label that opens a web page when clicked (hand cursor, underlined, link
// colour); it beeps when the page cannot be opened.

#include <QLabel>
#include <QUrl>

#include <functional>

class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url) { m_url = url; }

    // Opens the page; false when that failed (after the beep).
    bool openLink();

    // How pages are opened; tests put their own in.
    static std::function<bool(const QUrl&)>& urlOpener();

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl m_url;
};

// Addresses of the maker.
QUrl MakerPriceListUrl();
QUrl MakerHomeUrl();
