#pragma once

#include "app/download/AddressTakes.h"
#include "web/PageParser.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <variant>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTimer;

namespace mipo::controls {
class cSubclass;
}

namespace mipo::platform {
class BackgroundJob;
class MsgText;
class WebPane;
class WebPaneFactory;
} // namespace mipo::platform

namespace mipo::app {

class AppSettings;
class SkinButton;

// The download tools page ("下载辅助工具"): the address box that takes a
// video or game page's address (typed, chosen from the play-address list or
// copied to the clipboard while the watch is on), the parser that turns it
// into file addresses and a name, the result lists, the download options and
// the hidden pane of the play-address list.
class DownloadToolsPage : public QWidget {
    Q_OBJECT
public:
    DownloadToolsPage(platform::WebPaneFactory& panes, const AppSettings& settings, QWidget* parent);
    ~DownloadToolsPage() override;

    // What the download button needs of the main window.
    struct Hooks {
        // Queues a download list in the download window; ended is told once
        // the window is done with it (fetched, failed or dropped).
        std::function<void(const QString& list, std::function<void()> ended)> showDownLoad;
        // While addresses handed over one after another are parsed (a burst
        // of copies, say), the download window keeps the failures of their
        // downloads, to say them in one box once the last parse has ended.
        std::function<void(bool hold)> holdFailureReports;
        // A partly fetched segment set is continued: the joiner's list empties.
        std::function<void()> clearJoinerList;
    };
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    const Hooks& hooks() const { return hooks_; }

    // A line of the download window's log (ending in CR LF) for txtMS.
    void appendLog(const QString& line);

    // Offline: the play-address pane shows nothing.
    void blankPanes();

    // Puts a text into the address box as code does (the clipboard watch,
    // the online page's download command): it may start a parse.
    void setPlayUrl(const QString& text);
    // The address box's text.
    QString playUrl() const;
    // Ends the clipboard watch (the window unloads).
    void stopClipboardWatch();
    // The window unloads: the parse and the play-address list stop where
    // they are, addresses waiting for a parse are dropped, and no new
    // fetch starts.
    void stopNetworkWork();
    // A parse is on its way or its result is being applied.
    bool parsing() const { return parsing_; }
    // The play-address list is being fetched.
    bool fillingPlayList() const;
    // Addresses waiting for their parse, oldest first.
    const QStringList& waitingParses() const { return pendingParses_; }
    // The clock that tells how long ago an address was done with (tests move it on).
    void setClock(std::function<AddressTakes::Clock::time_point()> clock) { clock_ = std::move(clock); }

    // The longest address the parser takes, and how many may wait for it.
    static constexpr int MaxAddressLength = 32767;
    static constexpr int MaxWaitingParses = 10;

    // The parser, on the address box's text as it is now. The fetches run
    // off the window's thread and the result is applied when it comes; an
    // address handed over while a parse is on its way is parsed after it,
    // each in the order given. An address being parsed or waiting is not
    // taken again, nor while the download its parse started runs, nor just
    // after (AddressTakes); one longer than MaxAddressLength is refused
    // with a message, and so is one more than MaxWaitingParses can wait: one
    // box names every address refused so while it is open. Addresses parsed
    // one after another without a pause say the parses that failed in one
    // box once the last has ended.
    void cmdGO_Click();
    // The download button: turns the parsed addresses and name into a
    // download list (one file, or every numbered segment) placed in the
    // download folder or where the user saves it, and queues it.
    void cmdLoad_Click();
    // 1 while a segment set is being prepared; 0 once the click is done.
    int qorDI() const { return qorDI_; }
    // The target path of the last click ("qorERROR" when the dialog was cancelled).
    const QString& qorDN() const { return qorDN_; }

    void txtPlayUrl_Change();
    void txtPlayUrl_Click();
    void txtPlayUrl_GotFocus();
    void txtPlayUrl_KeyPress(int KeyAscii);
    void chkJS_Click();
    void objSC_MsgCome(bool bBefore, bool& bHandled, qint32& lReturn, QWidget*& lng_hWnd, qint32& uMsg, qint32& wParam,
                       qint32& lParam);
    void chkMLSave_Click();
    void chkZJXZ_Click();
    void txtFlvUrl_Click();
    void txtFlvUrlT_Click();
    // pos in the list's viewport, in pixels.
    void txtFlvUrlT_MouseMove(const QPoint& pos);
    // The page's small pane failed to load an address: the download-address
    // list selects the entry of that address, when it holds one.
    void WebBrowserFLV_NavigateError(const QString& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildParserControls(QWidget* frame);
    void parseNext();
    // The waiting addresses are as many as may wait: says so, naming this
    // address with the others refused while the box is open.
    void refuseWaiting(const QString& address);
    // What a parse reports (a notice on its way, then its result), taken in
    // turn: a box that is open holds back what comes after it.
    void takeParseReports();
    void finishParse(const web::ParseResult& result);
    // A parse is on its way or an address waits for one.
    bool parsesUnderWay() const { return parsing_ || !pendingParses_.isEmpty(); }
    // The last of the addresses handed over one after another has been parsed.
    void endParseRun();
    void apply(const web::ParseResult& result);
    void fillPlayList(const QStringList& entries);
    void takeClipboardText();

    const AppSettings& settings_;
    platform::WebPane* WebBrowserFLV = nullptr;

    QComboBox* txtPlayUrl = nullptr;
    SkinButton* cmdGO = nullptr;
    QLabel* lblRead = nullptr;
    QLineEdit* txtPsd = nullptr;
    QLineEdit* txtFlvName = nullptr;
    SkinButton* cmdLoad = nullptr;
    QListWidget* txtFlvUrlT = nullptr;
    QPlainTextEdit* txtFlvUrlTD = nullptr;
    QListWidget* txtFlvUrl = nullptr;
    QPlainTextEdit* txtMS = nullptr;
    QCheckBox* chkMLSave = nullptr;
    QCheckBox* chkJS = nullptr;
    QCheckBox* chkZJXZ = nullptr;
    QCheckBox* chkAll = nullptr;

    bool parsing_ = false;
    bool stopped_ = false;
    QString parsedAddress_; // the one on its way while parsing_
    QString resultAddress_; // the one whose parse filled the result boxes
    QStringList pendingParses_;
    AddressTakes takes_;
    std::function<AddressTakes::Clock::time_point()> clock_ = AddressTakes::Clock::now;
    // A box that names addresses, and more of them while it is open.
    class AddressBox;
    // Addresses refused for want of room, while the box that names them is open.
    std::unique_ptr<AddressBox> refusals_;
    // The addresses of the run of parses under way, and those whose parse failed.
    int runAddresses_ = 0;
    QStringList runFailures_;
    std::unique_ptr<AddressBox> parseFailures_;
    std::unique_ptr<platform::BackgroundJob> parseJob_;
    QList<std::variant<QString, web::ParseResult>> parseReports_;
    bool takingReports_ = false;
    // Where the focus was when the parse disabled the address box.
    bool boxHadFocus_ = false;
    QPointer<QWidget> focusWhileParsing_;
    std::unique_ptr<platform::BackgroundJob> listJob_;
    Hooks hooks_;
    int qorDI_ = 0;
    QString qorDN_;

    // The clipboard watch: the hook on the main window while chkJS is ticked.
    std::unique_ptr<controls::cSubclass> objSC;
    QPointer<QWidget> watchedWindow_;
    // Text taken from the clipboard, put into the address box from the
    // timer once the notification has been handled.
    QString clipboardText_;
    QTimer* clipboardTimer_ = nullptr;
};

} // namespace mipo::app
