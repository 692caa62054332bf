// The controls the two communication settings dialogs share, the transfer's
// and the sales one: the hidden terminal number, the COM port, duplex and
// baud rate groups, OK and Cancel, their captions and the saved settings.
// Each dialog builds them in its own order (the order is the tab order),
// adds its own groups and keeps its own OK.
#pragma once

#include <QObject>
#include <QRect>
#include <cstddef>
#include <optional>

#include "kavora/commsettings.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kavora {

class CommSettingsControls : public QObject {
public:
    // The controls go on the dialog's widget and live as long as it does.
    explicit CommSettingsControls(QWidget* dialog);

    // The terminal number label and box and the three groups.
    void createSettings();
    // OK and Cancel with their top at buttonTop twips.
    void createButtons(int buttonTop);
    QPushButton* ok() const { return ok_; }
    QPushButton* cancel() const { return cancel_; }

    // A frame of the dialog and an option button of a control array in it.
    QGroupBox* group(const char* name, const char* caption, QRect r);
    static QRadioButton* option(QGroupBox* g, const char* array, int index, const char* caption, QRect r);

    // OK and Cancel from the button captions, the rest from the
    // "Communication Settings Dialog" texts; a missing text keeps the caption.
    void loadCaptions();
    void frameCaption(const char* key, const char* frameName);
    static void optionCaption(const char* key, QRadioButton* button);

    // Hides the terminal number, enables the speeds Meltsys.ini allows and
    // selects what the last command file used; then showDevices().
    void loadSettings();
    // COM1 and COM2 name the device each stands for: in a tooltip, and after
    // the caption ("COM2 – no device") where the button holds it whole.
    void showDevices();

    CommChoice choice() const;

    // The index of the selected button of a group; nullopt when none is.
    template <std::size_t N> static std::optional<int> firstChecked(QRadioButton* const (&group)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            if (group[i]->isChecked())
                return static_cast<int>(i);
        return std::nullopt;
    }

protected:
    // The terminal number takes digits, "-", "+" and the editing keys only.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* w_;
    QLineEdit* tno_ = nullptr;
    QRadioButton* port_[2] = {};
    QRadioButton* duplex_[2] = {};
    QRadioButton* baud_[6] = {};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace kavora
