#include "overviewprint.h"

#include "overviewchart.h"
#include "overviewsheet.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <array>

namespace {

// Pages are laid out in units of a 96 dpi screen, whatever the device's
// resolution, so that the chart keeps the proportions it has on screen.
constexpr double kPageWidth = 680;
constexpr double kChartHeight = 300;
constexpr double kRowHeight = 18;
constexpr int kTextPixels = 11;

// The date column is the widest; the marks need room for three symbols.
constexpr std::array<double, 11> kColumnWeights{2.4, 1, 1, 1, 1.1, 1.1, 0.9, 0.9, 0.9, 1, 1.4};

QFont pixelFont(int pixels, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

class PageWriter
{
public:
    PageWriter(QPagedPaintDevice &device, QPainter &painter)
        : m_device(device)
        , m_painter(painter)
    {
        const QRect viewport = painter.viewport();
        const double scale = viewport.width() / kPageWidth;
        painter.scale(scale, scale);
        m_pageHeight = viewport.height() / scale;
    }

    double y = 0;

    // Starts a new page unless height more fits on this one.
    bool ensureRoom(double height)
    {
        if (y + height <= m_pageHeight)
            return false;
        m_device.newPage();
        y = 0;
        return true;
    }

    void row(const QStringList &cells, bool emphasised, bool shaded)
    {
        double weights = 0;
        for (const double weight : kColumnWeights)
            weights += weight;
        m_painter.setFont(pixelFont(kTextPixels, emphasised));
        if (shaded)
            m_painter.fillRect(QRectF(0, y, kPageWidth, kRowHeight), QColor(0xee, 0xee, 0xee));
        double x = 0;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            const double width = kPageWidth * kColumnWeights[size_t(column)] / weights;
            const Qt::Alignment align = column == 0 ? Qt::AlignLeft
                                        : column == cells.size() - 1 ? Qt::AlignHCenter
                                                                     : Qt::AlignRight;
            m_painter.drawText(QRectF(x + 4, y, width - 8, kRowHeight), align | Qt::AlignVCenter,
                               cells[column]);
            x += width;
        }
        m_painter.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0.5));
        m_painter.drawLine(QPointF(0, y + kRowHeight), QPointF(kPageWidth, y + kRowHeight));
        m_painter.setPen(Qt::black);
        y += kRowHeight;
    }

    void note(const QString &text)
    {
        if (text.isEmpty())
            return;
        m_painter.setFont(pixelFont(kTextPixels));
        const QRectF bounds = m_painter.boundingRect(QRectF(0, 0, kPageWidth, 10000),
                                                     Qt::TextWordWrap, text);
        ensureRoom(bounds.height() + 4);
        m_painter.drawText(QRectF(0, y + 4, kPageWidth, bounds.height()), Qt::TextWordWrap, text);
        y += bounds.height() + 4;
    }

private:
    QPagedPaintDevice &m_device;
    QPainter &m_painter;
    double m_pageHeight = 0;
};

} // namespace

void paintOverview(QPagedPaintDevice &device, const OverviewSheet &sheet)
{
    QPainter painter(&device);
    PageWriter page(device, painter);

    painter.setFont(pixelFont(18, true));
    painter.drawText(QRectF(0, 0, kPageWidth, 28), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("集計 ") + sheet.title);
    page.y = 36;

    // The chart drawn as it is, through a scene of its own: its text stays
    // text and its bars stay shapes.
    QGraphicsScene scene;
    QChart *chart = overviewChart(sheet);
    scene.addItem(chart);
    chart->setGeometry(QRectF(0, 0, kPageWidth, kChartHeight));
    scene.setSceneRect(0, 0, kPageWidth, kChartHeight);
    scene.render(&painter, QRectF(0, page.y, kPageWidth, kChartHeight), scene.sceneRect());
    page.y += kChartHeight + 12;

    page.row(sheet.columns, true, true);
    for (const OverviewRow &row : sheet.rows) {
        if (page.ensureRoom(kRowHeight))
            page.row(sheet.columns, true, true);
        page.row(row.cells, false, false);
    }
    for (const QStringList *footer : {&sheet.totalRow, &sheet.averageRow}) {
        if (page.ensureRoom(kRowHeight))
            page.row(sheet.columns, true, true);
        page.row(*footer, true, false);
    }
    page.y += 6;
    page.note(sheet.completeMeals);
    page.note(sheet.saltSummary);
    page.note(sheet.balanceSummary);
    page.note(sheet.unknownFoods);
    page.note(balanceLegend());
}

QByteArray overviewPdf(const OverviewSheet &sheet)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("集計 ") + sheet.title);
        writer.setCreator(QStringLiteral("Pomari"));
        paintOverview(writer, sheet);
    }
    return buffer.data();
}
