// A line drawn on its parent: X1, Y1, X2, Y2 in twips of the parent's
// client area, BorderWidth in pixels, BorderColor. It is painted in its
// bounding box below the other controls and lets the mouse through.
#pragma once

#include <QColor>
#include <QWidget>

namespace ui {

class VbLine : public QWidget {
    Q_OBJECT
public:
    explicit VbLine(QWidget* parent = nullptr);

    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }
    void setPoints(double x1, double y1, double x2, double y2);
    void setX1(double v) { setPoints(v, y1_, x2_, y2_); }
    void setY1(double v) { setPoints(x1_, v, x2_, y2_); }
    void setX2(double v) { setPoints(x1_, y1_, v, y2_); }
    void setY2(double v) { setPoints(x1_, y1_, x2_, v); }

    int borderWidth() const { return width_; }
    void setBorderWidth(int px);  // at least 1
    QColor borderColor() const { return color_; }
    void setBorderColor(const QColor& c);

    QString tag;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void place();
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int width_ = 1;
    QColor color_{Qt::black};
};

}  // namespace ui
