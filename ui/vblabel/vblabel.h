// A label with the runtime's properties: a plain-text caption, AutoSize
// (the label takes its text's width and the font's height, keeping its
// Left/Top), Alignment 0 left, 1 right, 2 centre, BorderStyle 0 none or
// 1 single (sunken), BackColor and ForeColor. Without AutoSize the text
// wraps at word breaks inside the label's rectangle.
#pragma once

#include <QColor>
#include <QLabel>
#include <string>
#include <string_view>

namespace ui {

class VbLabel : public QLabel {
    Q_OBJECT
public:
    explicit VbLabel(QWidget* parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString& text);
    void setCaptionCp1252(std::string_view bytes);
    std::string captionCp1252() const;

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    int alignment() const { return align_; }
    void setAlignment(int code);  // 0 left, 1 right, 2 centre; anything else is refused
    int borderStyle() const { return border_; }
    void setBorderStyle(int style);  // 0 none, 1 single
    QColor backColor() const { return back_; }
    void setBackColor(const QColor& c);
    QColor foreColor() const { return fore_; }
    void setForeColor(const QColor& c);

    // Applies AutoSize again (after a font change, for instance).
    void fitToText();

    QString tag;

signals:
    void click();
    void dblClick();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool autoSize_ = false;
    int align_ = 0, border_ = 0;
    QColor back_, fore_;
};

}  // namespace ui
