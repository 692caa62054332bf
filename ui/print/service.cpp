/*
 * Prints through Qt: a device draws text, lines, rectangles and pictures on a QPrinter, and a
 * service lists the printers and holds the one in use. The first output or new page opens the
 * document in begin(). Drawing goes through paint(), which sets the scale, and endDoc() or the
 * destructor closes the document through finish(). Positions are kept in the caller's scale units,
 * which unitX() and unitY() turn into twips.
 */
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "msgbox/msgbox.h"
#include "plat/qt_ansi.h"
#include "plat/settings.h"
#include "print/qtprinter.h"

namespace ui::print {

void installQtPrinters()
{
    // Static because only the address is handed on, and it has to stay valid after this function
    // returns.
    static QtPrinterService service;
    setPrinterService(&service);
}

// --- the device ---

QtPrinterDevice::QtPrinterDevice(const std::string& name) : name_(name)
{
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (name_ == kPdfPrinter) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        // Only the exact value A4 selects A4; a missing setting gives Letter.
        const bool a4 = plat::settings().value("Printer", "Paper", "Letter") == "A4";
        printer_->setPageSize(QPageSize(a4 ? QPageSize::A4 : QPageSize::Letter));
        printer_->setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    } else {
        printer_->setPrinterName(QString::fromStdString(name_));
    }
    // A request only: a printer may settle on another resolution, so the code below works with
    // resolution() instead of counting on 1440.
    printer_->setResolution(1440);
}

QtPrinterDevice::~QtPrinterDevice()
{
    // finish() throws when the document cannot be ended, and an exception leaving a destructor
    // would end the program. With false it also shows no message box.
    try {
        finish(false);
    } catch (...) {
    }
}

// With create, makes the folder if needed and returns an empty string when it cannot be made or
// written to. Without it the path comes back unchecked and nothing on disk changes, which is what
// port() needs.
std::string QtPrinterDevice::pdfFolder(bool create)
{
    std::string folder = plat::settings().value("Printer", "PdfFolder");
    if (folder.empty()) {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "") + "/kavora-prints";
    }
    if (create) {
        QDir d;
        const QString f = QString::fromStdString(folder);
        if (!d.exists(f)) {
            if (!d.mkpath(f))
                return {};
            // Only a folder made here is closed to other users; one that was there before keeps
            // its permissions.
            QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        if (!QFileInfo(f).isDir() || !QFileInfo(f).isWritable())
            return {};
    }
    return folder;
}

QFont QtPrinterDevice::qfont() const
{
    QFont f(plat::fromAnsi(font_));
    // QFont rejects a point size of 0 or less, so such a size becomes 1.
    f.setPointSizeF(size_ > 0 ? size_ : 1);
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setUnderline(underline_);
    return f;
}

// Opens a document unless one is open already; painter_ being set is what marks an open document.
void QtPrinterDevice::begin()
{
    if (painter_)
        return;
    if (name_ == kPdfPrinter) {
        const std::string folder = pdfFolder(true);
        if (folder.empty())
            throw PrinterError("the PDF folder cannot be made");
        // Each document a new file, created here so that no other file is
        // written through and no one else may read it.
        QString path;
        for (int n = 1; n <= 9999; ++n) {
            char file[32];
            std::snprintf(file, sizeof file, "/print-%04d.pdf", n);
            QFile f(QString::fromStdString(folder) + QString::fromLatin1(file));
            // NewOnly makes open() fail on a name that is taken: with print-0001.pdf and
            // print-0002.pdf present, the third try creates print-0003.pdf. The empty file is
            // closed as f goes out of scope, and the printer then writes to its path.
            if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
                path = f.fileName();
                break;
            }
        }
        if (path.isEmpty())
            throw PrinterError("no free file name in the PDF folder");
        printer_->setOutputFileName(path);
        lastFile_ = path.toStdString();
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        // A painter left in place would make the next begin() take the document for open.
        painter_.reset();
        throw PrinterError("the printer " + name_ + " cannot be used");
    }
}

QPainter& QtPrinterDevice::paint()
{
    begin();
    // One unit a twip wherever the device keeps its own resolution, times the zoom.
    const double scale = printer_->resolution() / 1440.0 * zoom_;
    // Replaces the previous transform instead of multiplying into it, so a zoom changed between
    // two outputs applies at once and does not build up. At 600 dots per inch and zoom 1 the scale
    // is about 0.417, and 1440 units cover 600 dots.
    painter_->setWorldTransform(QTransform::fromScale(scale, scale));
    return *painter_;
}

// Draws at the current position without moving it and returns the text's size in twips;
// printText() and printInline() do the moving.
QSizeF QtPrinterDevice::drawAtCurrent(std::string_view text)
{
    paint();
    const QFont f = qfont();
    painter_->setFont(f);
    const QFontMetricsF m(f, printer_.get());
    const double k = 1440.0 / printer_->resolution();
    // drawText() wants the baseline, while the current position is the top of the text, hence the
    // added ascent.
    painter_->drawText(QPointF(x_ * unitX(), y_ * unitY() + m.ascent() * k), plat::fromAnsi(text));
    return QSizeF(m.horizontalAdvance(plat::fromAnsi(text)) * k, m.height() * k);
}

void QtPrinterDevice::printText(std::string_view text)
{
    // When drawing throws, the position has not changed yet.
    const double height = drawAtCurrent(text).height();
    x_ = 0;
    y_ += height / unitY();
}

// A device pixel counts as a screen pixel (15 twips): the page resolution
// of 1440 would make pixel-wide lines too thin to see.
constexpr double kTwipsPerPenPixel = 15;

void QtPrinterDevice::line(double x1, double y1, double x2, double y2)
{
    paint();
    painter_->setPen(QPen(Qt::black, kTwipsPerPenPixel * pen_));
    painter_->drawLine(QPointF(x1 * unitX(), y1 * unitY()), QPointF(x2 * unitX(), y2 * unitY()));
}

void QtPrinterDevice::printInline(std::string_view text) { x_ += drawAtCurrent(text).width() / unitX(); }

void QtPrinterDevice::newLine()
{
    x_ = 0;
    y_ += textHeight("X") / unitY();
}

// Moves to the start of the next print zone, 14 average characters wide. With zones of 1400 twips,
// 100 goes to 1400, and 1400 itself goes on to 2800.
void QtPrinterDevice::nextZone()
{
    const QFontMetricsF m(qfont(), printer_.get());
    const double zone = 14 * m.averageCharWidth() * 1440.0 / printer_->resolution();
    if (zone > 0)
        x_ = (std::floor(x_ * unitX() / zone) + 1) * zone / unitX();
}

void QtPrinterDevice::rectangle(double x1, double y1, double x2, double y2)
{
    paint();
    painter_->setPen(QPen(Qt::black, kTwipsPerPenPixel * pen_));
    painter_->setBrush(Qt::NoBrush);
    // Normalized, so the two corners may come in any order.
    painter_->drawRect(QRectF(QPointF(x1 * unitX(), y1 * unitY()), QPointF(x2 * unitX(), y2 * unitY())).normalized());
    // The current position ends at the second corner as given, not at the lower right one.
    x_ = x2;
    y_ = y2;
}

void QtPrinterDevice::paintPicture(const QImage& picture, double x, double y, double width, double height)
{
    paint();
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
    painter_->drawImage(QRectF(x * unitX(), y * unitY(), width * unitX(), height * unitY()), picture);
}

// Measures with the printer's metrics and needs no painter, so asking for a width opens no
// document.
double QtPrinterDevice::textWidth(std::string_view text)
{
    const QFontMetricsF m(qfont(), printer_.get());
    return m.horizontalAdvance(plat::fromAnsi(text)) * 1440.0 / printer_->resolution();
}

// The text is not looked at: the result is the line height of the current font.
double QtPrinterDevice::textHeight(std::string_view)
{
    const QFontMetricsF m(qfont(), printer_.get());
    return m.height() * 1440.0 / printer_->resolution();
}

// The printable width, margins taken off: Letter upright with the PDF margins gives (8.5 - 0.5) x
// 1440 = 11520 twips.
double QtPrinterDevice::pageWidth() { return printer_->pageLayout().paintRect(QPageLayout::Inch).width() * 1440.0; }

double QtPrinterDevice::pageHeight() { return printer_->pageLayout().paintRect(QPageLayout::Inch).height() * 1440.0; }

void QtPrinterDevice::newPage()
{
    // Without an open document this starts one, so a new page asked for first leaves a blank page
    // before it.
    begin();
    if (!printer_->newPage())
        throw PrinterError("the printer " + name_ + " refused a new page");
    x_ = y_ = 0;
}

void QtPrinterDevice::endDoc() { finish(true); }

// Ends the open document, or does nothing if there is none; tell allows the message about the
// saved PDF.
void QtPrinterDevice::finish(bool tell)
{
    if (!painter_)
        return;
    const bool ok = painter_->end();
    // The state is cleared before the throw below, so the next output starts a new document even
    // after a failure.
    painter_.reset();
    x_ = y_ = 0;
    zoom_ = 1;
    if (!ok)
        throw PrinterError("the printer " + name_ + " could not finish the document");
    // A file in a folder the user never chose: say where it is.
    if (tell && name_ == kPdfPrinter && !lastFile_.empty())
        ui::msgBox("The printout was saved as\n" + plat::toAnsi(QString::fromStdString(lastFile_)),
                   ui::vbInformation | ui::vbOKOnly, "PDF printer");
}

std::string QtPrinterDevice::driverName() const { return name_ == kPdfPrinter ? "pdf" : "cups"; }

std::string QtPrinterDevice::port() const { return name_ == kPdfPrinter ? pdfFolder(false) : name_; }

Orientation QtPrinterDevice::orientation() const
{
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                          : Orientation::Portrait;
}

void QtPrinterDevice::setOrientation(Orientation o)
{
    printer_->setPageOrientation(o == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int QtPrinterDevice::duplex() const
{
    // 1 is single sided, 2 turns on the long side, 3 on the short side; other modes of the printer
    // read as 1.
    switch (printer_->duplex()) {
    case QPrinter::DuplexLongSide: return 2;
    case QPrinter::DuplexShortSide: return 3;
    default: return 1;
    }
}

void QtPrinterDevice::setDuplex(int d)
{
    printer_->setDuplex(d == 2 ? QPrinter::DuplexLongSide : d == 3 ? QPrinter::DuplexShortSide : QPrinter::DuplexNone);
}

int QtPrinterDevice::copies() const { return printer_->copyCount(); }

void QtPrinterDevice::setCopies(int n) { printer_->setCopyCount(n < 1 ? 1 : n); }

// --- the service ---

QtPrinterService::QtPrinterService() = default;
QtPrinterService::~QtPrinterService() = default;

// The PDF printer is added last in both cases, so the list is never empty.
std::vector<std::string> QtPrinterService::installedPrinters()
{
    std::vector<std::string> out;
    if (fake_) {
        out = *fake_;
    } else {
        for (const QString& n : QPrinterInfo::availablePrinterNames())
            out.push_back(n.toStdString());
    }
    out.push_back(kPdfPrinter);
    return out;
}

// Makes the device on first use, from the setting, else the system's default printer (not asked
// when a fake list is set), else the PDF printer. The reference is good only until select()
// replaces the device.
Printer& QtPrinterService::current()
{
    if (!current_) {
        std::string name = plat::settings().value("Printer", "Device");
        if (name.empty() && !fake_)
            name = QPrinterInfo::defaultPrinterName().toStdString();
        if (name.empty())
            name = kPdfPrinter;
        current_ = std::make_unique<QtPrinterDevice>(name);
    }
    return *current_;
}

bool QtPrinterService::select(const std::string& name)
{
    for (const std::string& n : installedPrinters())
        if (n == name) {
            // Ends the old document with its message, which the destructor would leave out. If
            // this throws, the old device stays selected.
            if (current_)
                current_->endDoc();
            current_ = std::make_unique<QtPrinterDevice>(name);
            return true;
        }
    return false;
}

}  // namespace ui::print
