#pragma once

#include "common/net/http.h"
#include "common/stringtable.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vt {

// The small always-on-top window that FetchURL shows while it waits. Its bar
// follows the stages of the request; Cancel aborts it.
class TfrmFetchURL : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFetchURL(QWidget *parent = nullptr);

    // The switch that Cancel throws; FetchURL hands it to the request.
    net::AbortToken abortToken() const { return m_abort; }
    // Moves the bar to the position of the stage reached.
    void StageReached(net::Stage stage);
    void ApplyLanguage();

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button1 = nullptr;

public slots:
    void Button1Click();
    void reject() override; // Escape cancels as the button does; the window stays until FetchURL ends

private:
    StringTable m_st{QStringLiteral("fetchurl")};
    net::AbortToken m_abort;
};

// Fetches URL with a GET (redirects followed) through the proxy of the
// settings, with Basic authentication when UserName is not empty. True when a
// reply with a status below 400 arrived; false for every status of 400 and
// above, for network failures, time-outs and Cancel. StatusCode and
// ReasonPhrase are set in every case: when no complete reply came (also when
// the transfer broke off after the status line, or redirects never ended),
// StatusCode is 0 and ReasonPhrase says why in the interface language
// (refused, host not found, timed out, interrupted, TLS error, cancelled).
// When Lines is given it receives the body's lines, also for an error status.
// The window is shown unless Hidden; the call keeps the event loop running.
// ErrorText, when given, receives the network layer's description of a
// failure (empty when a reply came). Cancelled, when given, says whether the
// user's Cancel ended the request.
bool FetchURL(bool Hidden, const QString &URL, const QString &UserName, const QString &Password,
              QStringList *Lines, int &StatusCode, QString &ReasonPhrase, QString *ErrorText = nullptr,
              bool *Cancelled = nullptr);

} // namespace vt
