#pragma once

#include <QGroupBox>

class QCheckBox;
class TOptionsHost;

// One page of the preferences dialog: the group box that fills a notebook page. Its option
// controls are named children, so the dialog's LoadForm and SaveForm find them; a page that
// edits a list of its own (voices, hotkeys, corrections, reminders) loads, resets and saves it
// here and says Changed whenever the user changes it.
class TOptionsPage : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOptionsPage)

public:
    // Name is the group box's name ("grp03Voices"), Title its caption.
    TOptionsPage(const QString &Name, const QString &Title, QWidget *parent = nullptr);
    ~TOptionsPage() override;

    // Start: fills the page's list from the store or the host.
    virtual void LoadPage();
    // Restoring the defaults: the page's list in its default state.
    virtual void ResetPage();
    // OK and Apply, only after Changed: writes the list where it lives. Throws on failure,
    // so the dialog can say so and stay open.
    virtual void SavePage();
    // The page's enabling rules, run on every idle of the dialog.
    virtual void UpdatePage();
    // Whether OK and Apply may save now (the voices page asks for one enabled voice).
    [[nodiscard]] virtual bool AllowsSave() const;

Q_SIGNALS:
    void Changed();

protected:
    // Puts Inner into the blank run of Check's caption that follows the text Before ("Alarm
    // every" in "Alarm every          minutes"), as a child of Check. Size Inner first.
    static void PlaceInCaptionGap(QCheckBox &Check, QWidget &Inner, const QString &Before);
};

// Makes a page for the dialog; Host outlives it.
using TOptionsPageMaker = TOptionsPage *(*)(TOptionsHost &Host, QWidget *Parent);
