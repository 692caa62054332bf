// The windows that show a sales report set: the result list, the grid view,
// the charts, the stored sets and the model choice. Each is a form host
// whose controls carry their design names. They sit in kavora's window
// registry (forms()); the accessors below read them back as their types.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formhost/formhost.h"
#include "kavora/app.h"

namespace sales {

class ResultULSalesWindow;
class ViewSalesWindow;
class ViewGraphWindow;
class SalesSelEcrDateWindow;
class ChoiceMachineWindow;

// Fresh grid, chart and model-choice windows (installSalesWindows runs it).
void installSalesViews();
// The windows of their slots of forms(); nullptr while none is there.
ResultULSalesWindow* resultULSales();
SalesSelEcrDateWindow* salesSelEcrDate();
ViewSalesWindow* viewSales();
ViewGraphWindow* viewGraph();
ChoiceMachineWindow* choiceMachine();

class ResultULSalesWindow : public ui::FormHost {
public:
    ResultULSalesWindow();
    ~ResultULSalesWindow() override;
    std::int16_t ViewIndex = 0;
    std::string ViewX1orX2;

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class ViewSalesWindow : public ui::FormHost {
public:
    ViewSalesWindow();
    ~ViewSalesWindow() override;
    std::int16_t SortState = 0;
    // The window's Tag: "graph1" or "graph2" for the chart window.
    std::string Tag;
    // Lays the controls out for the current window size.
    void ReSizeCellHeight();
    void AutoFitSalesGrid();
    void PrintSalesGrid();

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class ViewGraphWindow : public ui::FormHost {
public:
    ViewGraphWindow();
    ~ViewGraphWindow() override;
    int currentPage() const;
    // Chart type of a bar chart: list 0 quantity (chSales), 1 amount (chSales2).
    int chartType(int list, int page) const;
    // The chart-element event of a bar chart (a click in its plot area).
    void chartSelected(int list, int page);
    // The series event of a bar chart: a colour for series s (1 or 2) of it.
    void seriesSelected(int list, int page, int series);

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildPage(int page);
    void wireSeries(int list, int page);
    void buildPies();
    void showPies();
    void arrangeCharts();
    void printGraph();

    struct Impl;
    struct Kept;  // what stays from one opening to the next
    std::unique_ptr<Impl> d_;
    std::unique_ptr<Kept> kept_;
};

class SalesSelEcrDateWindow : public ui::FormHost {
public:
    SalesSelEcrDateWindow();
    ~SalesSelEcrDateWindow() override;

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class ChoiceMachineWindow : public ui::FormHost {
public:
    ChoiceMachineWindow();
    bool bChoice880 = true;

protected:
    QWidget* createWidget() override;
    void onLoad() override;
    void onActivate() override;
    // No close box: only the two buttons close the window.
    bool onQueryUnload(int mode) override { return mode != CloseBox; }
};

}  // namespace sales
