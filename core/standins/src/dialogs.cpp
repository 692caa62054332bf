// The small dialogs of the card windows: the character pad and the
// print-cancel box.
#include <QLineEdit>

#include "common.h"
#include "nopaste/nopaste.h"

namespace kavora::standins {

namespace {

// The pad keeps its Tag and target but composes nothing: OK and Cancel
// both close it and leave the target as it was.
class CodeInFormStandin : public SimpleStandinOf<CharacterPadWindow> {
public:
    CodeInFormStandin()
        : SimpleStandinOf(
              "CodeInForm",
              [this](QWidget* w, QVBoxLayout* l) {
                  auto* text = new QLineEdit(w);
                  text->setObjectName(QStringLiteral("Text1"));
                  l->addWidget(text);
                  addOkCancel(*this, w, l);
              },
              [](SimpleStandinOf& self) { ui::Hook(self.last_->findChild<QLineEdit*>(QStringLiteral("Text1"))); },
              [](SimpleStandinOf& self) {
                  if (self.last_)
                      ui::UnHook(self.last_->findChild<QLineEdit*>(QStringLiteral("Text1")));
              })
    {
    }
    void setPadTag(const std::string& tag) override
    {
        CharacterPadWindow::setPadTag(tag);
        note("CodeInForm Tag=" + tag);   // the pad's text stays out of the log
    }
};

} // namespace

void installDialogStandins(Forms& f)
{
    if (!f.CodeInForm)
        f.CodeInForm = std::make_unique<CodeInFormStandin>();
    if (!f.PrintCancel)
        f.PrintCancel = std::make_unique<OkCancelStandin>("PrintCancel");
}

} // namespace kavora::standins
