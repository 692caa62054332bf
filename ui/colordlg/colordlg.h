// The colour-choice common dialog: a colour to start from, the chosen
// colour back or nothing when the user cancelled. QColorDialog in the
// programs, scripted in tests; the process-wide service is set as for the
// file dialogs.
#pragma once

#include <QColor>
#include <deque>
#include <optional>
#include <vector>

namespace ui {

struct ColorDialogService {
    virtual ~ColorDialogService() = default;
    virtual std::optional<QColor> choose(const QColor& initial) = 0;
};

// The process-wide service (not owned); without one QColorDialog asks.
void setColorDialogService(ColorDialogService* service);
ColorDialogService* colorDialogService();
// Asks the service; nullopt when cancelled.
std::optional<QColor> chooseColor(const QColor& initial);

// Test double: installs itself for its scope, answers from a queue (an
// empty answer or none left = cancelled) and keeps every request.
class ScriptedColorDialogs : public ColorDialogService {
public:
    ScriptedColorDialogs();
    ~ScriptedColorDialogs() override;
    ScriptedColorDialogs(const ScriptedColorDialogs&) = delete;
    ScriptedColorDialogs& operator=(const ScriptedColorDialogs&) = delete;

    ScriptedColorDialogs& answer(std::optional<QColor> c)
    {
        answers_.push_back(c);
        return *this;
    }
    std::optional<QColor> choose(const QColor& initial) override;
    int requests() const { return requests_; }

private:
    std::deque<std::optional<QColor>> answers_;
    int requests_ = 0;
    ColorDialogService* previous_;
};

}  // namespace ui
