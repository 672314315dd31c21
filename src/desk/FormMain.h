#pragma once

#include "OptionsHost.h"
#include "ReadingSession.h"
#include "VxColor.h"
#include "VxEditCommands.h"
#include "VxLists.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QSessionManager;
class QTimer;
class TClipboardMonitor;
class TClipboardWatcher;
class TComboBox;
class TDeskAlarm;
class TDeskDocuments;
class TDeskViews;
class TDocumentCommands;
class TImageList;
class TMemo;
class TPageControl;
class TStatusBar;
class TToolbar;
class TTrackBar;
class TTypingEcho;
class TVoicePanel;

// The desktop program's main window: a multi-document plain-text editor around a reading
// session. It shows the document list (TDeskDocuments) as tabs of editors, the voice settings
// in its voice band (TVoicePanel) and the session's state, and turns commands into calls on
// them and on the File commands (TDocumentCommands). Split by theme: FormMain.cpp (window
// life, menus, idle update), FormMainDocs.cpp (tabs and editors), FormMainVoice.cpp (speed
// and status), FormMainSpeak.cpp (the speech commands and what the window shows of a reading).
class TfrmMain final : public QMainWindow, public TOptionsHost, private TReadingHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMain)

public:
    // Builds the window and runs FormCreate. SoundCard is handed to the speech component
    // (empty: the program's PulseAudio stream). Needs the common library's start-up to have run.
    explicit TfrmMain(QWidget *parent = nullptr, TVxSpeech::TSoundCardFactory SoundCard = {});
    // Runs FormDestroy: the document list, indexes, reminders and layout go into the store.
    ~TfrmMain() override;

    [[nodiscard]] TDeskDocuments &Docs() const { return *m_docs; }
    [[nodiscard]] TReadingSession &Session() const { return *m_session; }
    [[nodiscard]] TDocumentCommands &Files() const { return *m_files; }
    // The View and Help commands that open windows of their own.
    [[nodiscard]] TDeskViews &Views() const { return *m_views; }
    [[nodiscard]] TClipboardWatcher &ClipWatcher() const { return *m_clipWatcher; }
    // Typing echo of every document editor (EditorKeyPress).
    [[nodiscard]] TTypingEcho &Echo() const { return *m_echo; }

    // ---- Window life ----
    void FormCreate();
    // The save questions of a close; false keeps the window open.
    [[nodiscard]] bool FormClose();
    void FormDestroy();
    void FormDblClick();
    void actFileExitExecute();

    // ---- Documents and tabs ----
    [[nodiscard]] TMemo *CurEditor() const;
    [[nodiscard]] TMemo *GetEditor(int i) const;
    void UpdCaptions();
    // Document i's name as its tab shows it: the file name without folder and extension.
    [[nodiscard]] QString DocCaption(int i) const;
    // The editor's background; a system colour (clBtnFace while read) follows the palette.
    void SetEditorColor(TMemo *Editor, TColor Color);
    // The background of an editor not being read: "pnlEdtSmpl.Color" of the options.
    [[nodiscard]] TColor EditorColor() const;
    // The editor's font and font colour: "pnlEdtSmpl.Font" of the options.
    void SetEditorFont(TMemo *Editor);
    // Tab images of imgsMisc: 0 unchanged, 1 modified, 2 being read, 3 being read and modified.
    [[nodiscard]] int TabImage(int i) const;
    void UpdTabImage(int i);
    void EditorChange(TMemo *Sender);
    void pcMainChange();
    void pcMainOnTabDrop(int nCurTabIdx, int nNewTabIdx);
    void pcMainOnTabMClick(int nIdx);
    void actFileOpenDocsExecute();
    void actFileOpenOutputExecute();
    void actEditWordWrapExecute();

    // ---- Speed and status ----
    void staMainResize();
    void Status(const QString &S);
    void StatusPlayback();
    void actSpchDefSpdExecute();
    void actSpchDefPitExecute();

    // ---- Speaking ----
    void TextToX(const QString &sText, TReadType ReadType, int nReadMode, bool bForceNoPron);
    void tmrWordTimer();
    // The alarm clock's and the reminders' one-second tick.
    void tmrARTimer();
    void actSpchTTSExecute();
    void actSpchTTSPosExecute();
    void actSpchTTSSelExecute();
    void actSpchTTSClipExecute();
    void actSpchTTFExecute();
    void actSpchTTFPosExecute();
    void actSpchTTFSelExecute();
    void actSpchTTFClipExecute();
    void actSpchPauExecute();
    void actSpchStopExecute();
    void actSpchBwdExecute();
    void actSpchFwdExecute();
    void actSpchPrevExecute();
    void actSpchNextExecute();
    // Inserts control tag nTag (0 short pause ... 8 pitch) at the caret.
    void InsertCtrlTag(int nTag);

    // ---- Clipboard watching (FormMainClip.cpp) ----
    void cmMainClipboardChange();
    void actToolWatchClipboardExecute();

    // ---- Idle update, views and option refresh ----
    void AppEvntsIdle();
    void UpdOptCtrls() override;
    void SetDropDownBtns();
    // Shows a fresh preferences dialog modally, with this window as its host.
    void actToolOptionsExecute();
    void actViewTbSpkExecute();
    void actViewTbVocExecute();
    void actViewTbEdtExecute();
    void actViewSbExecute();
    void actViewMainWndExecute();

    // ---- Preferences host ----
    [[nodiscard]] TVxSpeech &OptSpeech() override;
    void InitVocCtrls() override;
    void OptTextToX(const QString &sText, bool bForceNoPron) override;
    [[nodiscard]] QIcon OptSpeakIcon() const override;
    [[nodiscard]] QStringList &OptReminders() override { return mssRmds; }
    [[nodiscard]] QList<QAction *> OptActions() const override { return actsMain; }
    [[nodiscard]] TIntList OptDefHotkeys() const override { return mnDefHotkeys; }
    [[nodiscard]] QWidget *OptHotkeyWindow() override { return this; }

    // Whether the window accepted a close; an end signal can close it while it is still being
    // created, before the program body shows it.
    [[nodiscard]] bool Closed() const { return m_closed; }

    std::unique_ptr<TClipboardMonitor> cmMain;
    QStringList mssRmds;
    // The design shortcut of every action, by action index.
    TIntList mnDefHotkeys;
    TStatusBar *staMain = nullptr;
    QProgressBar *prgMain = nullptr;
    QWidget *clbrMain = nullptr;
    TToolbar *tbSpk = nullptr;
    TVoicePanel *pnlVoc = nullptr;
    TToolbar *tbEdt = nullptr;
    QLabel *lblVoc = nullptr;
    TComboBox *cbVoc = nullptr;
    TTrackBar *trkSpd = nullptr;
    TTrackBar *trkPit = nullptr;
    TTrackBar *trkVol = nullptr;
    QLabel *lblSpd = nullptr;
    QLabel *lblPit = nullptr;
    QLabel *lblVol = nullptr;
    TPageControl *pcMain = nullptr;
    TImageList *imgsActs = nullptr;
    TImageList *imgsActs32 = nullptr;
    TImageList *imgsMisc = nullptr;
    QTimer *tmrWord = nullptr;
    QTimer *tmrAR = nullptr;

    QMenu *miFile = nullptr;
    QMenu *miEdit = nullptr;
    QMenu *miView = nullptr;
    QMenu *miSpeech = nullptr;
    QMenu *miVoc = nullptr;
    QMenu *miTools = nullptr;
    QMenu *miTags = nullptr;
    QMenu *miHelp = nullptr;
    QMenu *pmMmo = nullptr;
    QMenu *miVoc2 = nullptr;
    QMenu *miTags2 = nullptr;
    QMenu *pmTTX = nullptr;
    QMenu *pmTab = nullptr;
    QMenu *pmTray = nullptr;
    QMenu *miVoc3 = nullptr;
    QMenu *miSpd = nullptr;
    QMenu *pmTbSpk = nullptr;
    QMenu *pmTbEdt = nullptr;
    QMenu *pmTbVoc = nullptr;
    QMenu *pmMini = nullptr;

    // The action list in list order: each action's image index is its position.
    QList<QAction *> actsMain;
    QAction *actFileNew = nullptr;
    QAction *actFileOpen = nullptr;
    QAction *actFileClose = nullptr;
    QAction *actFileCloseAll = nullptr;
    QAction *actFileCloseOthers = nullptr;
    QAction *actFileSave = nullptr;
    QAction *actFileSaveAll = nullptr;
    QAction *actFileSaveAs = nullptr;
    QAction *actFileOpenDocs = nullptr;
    QAction *actFileOpenOutput = nullptr;
    QAction *actFileExit = nullptr;
    QAction *actEditUndo = nullptr;
    QAction *actEditCut = nullptr;
    QAction *actEditCopy = nullptr;
    QAction *actEditPaste = nullptr;
    QAction *actEditDel = nullptr;
    QAction *actEditSelAll = nullptr;
    QAction *actEditFind = nullptr;
    QAction *actEditReplace = nullptr;
    QAction *actEditWordWrap = nullptr;
    QAction *actViewTbSpk = nullptr;
    QAction *actViewTbVoc = nullptr;
    QAction *actViewTbEdt = nullptr;
    QAction *actViewSb = nullptr;
    QAction *actViewCustTbSpk = nullptr;
    QAction *actViewCustTbEdt = nullptr;
    QAction *actViewMainWnd = nullptr;
    QAction *actViewMini = nullptr;
    QAction *actViewCustMini = nullptr;
    QAction *actSpchTTS = nullptr;
    QAction *actSpchPau = nullptr;
    QAction *actSpchStop = nullptr;
    QAction *actSpchBwd = nullptr;
    QAction *actSpchFwd = nullptr;
    QAction *actSpchPrev = nullptr;
    QAction *actSpchNext = nullptr;
    QAction *actSpchTTSPos = nullptr;
    QAction *actSpchTTSSel = nullptr;
    QAction *actSpchTTSClip = nullptr;
    QAction *actSpchTTF = nullptr;
    QAction *actSpchTTFPos = nullptr;
    QAction *actSpchTTFSel = nullptr;
    QAction *actSpchTTFClip = nullptr;
    QAction *actToolOptions = nullptr;
    QAction *actToolWatchClipboard = nullptr;
    QAction *actToolKeyToSpeech = nullptr;
    QAction *actToolWordToSpeech = nullptr;
    QAction *actToolSentenceToSpeech = nullptr;
    QAction *actToolSpdUp = nullptr;
    QAction *actToolSpdDown = nullptr;
    QAction *actToolSpdMax = nullptr;
    QAction *actToolSpdMin = nullptr;
    QAction *actSpchDefSpd = nullptr;
    QAction *actSpchDefPit = nullptr;
    QAction *actSpchShortPause = nullptr;
    QAction *actSpchLongPause = nullptr;
    QAction *actSpchWhisper = nullptr;
    QAction *actSpchMonotone = nullptr;
    QAction *actSpchNormal = nullptr;
    QAction *actSpchEmp = nullptr;
    QAction *actSpchVol = nullptr;
    QAction *actSpchSpd = nullptr;
    QAction *actSpchPit = nullptr;
    QAction *actHelpTopics = nullptr;
    QAction *actHelpTipOfDay = nullptr;
    QAction *actHelpEMail = nullptr;
    QAction *actHelpHome = nullptr;
    QAction *actHelpVoc = nullptr;
    QAction *actHelpAbout = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Construction of the designed components (FormMain.cpp).
    void CreateActions();
    void CreateMenus();
    void CreateCoolBar();
    void CreateStatusBar();
    void ConnectActions();
    // Session end: the save questions where the session manager allows interaction.
    void CommitData(QSessionManager &Manager);
    // The document list's changes shown in the tabs (FormMainDocs.cpp).
    void DocAdded(int i);
    void DocRemoved(int i);
    void DocRenamed(int i);
    // What the window shows of a reading (FormMainSpeak.cpp).
    void ReadStarted();
    void ReadEnded(int Doc);
    void WordHeard();
    void Converting(bool Running);

    // TReadingHost
    [[nodiscard]] QString DocumentText(int Doc) const override;
    [[nodiscard]] bool AskAudioFileName(QString &Name, int Mode) override;
    void ShowError(const QString &Message) override;

    // The control the Edit commands act on: the focused one, or while a menu holds the focus
    // (one opened from the keyboard takes it) the one that had it before.
    [[nodiscard]] QWidget *EditTarget() const;

    std::unique_ptr<TDeskDocuments> m_docs;
    std::unique_ptr<TDocumentCommands> m_files;
    std::unique_ptr<TReadingSession> m_session;
    std::unique_ptr<TClipboardWatcher> m_clipWatcher;
    std::unique_ptr<TDeskAlarm> m_alarm;
    TDeskViews *m_views = nullptr;
    std::unique_ptr<TTypingEcho> m_echo;
    TVxSpeech::TSoundCardFactory m_soundCard;
    QWidget *m_client = nullptr;
    // Whether the clipboard holds text, kept from its change signal: asking the clipboard on
    // every idle pass is a round trip to another program.
    // The last control other than a menu that had the focus.
    QPointer<QWidget> m_editFocus;
    // What Find and Replace keep between uses.
    TSearchMemory m_search;
    bool m_destroyed = false;
    bool m_closed = false;
    bool m_hideHints = false;
};

// The main window while it exists.
extern TfrmMain *frmMain;
