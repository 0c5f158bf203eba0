/*
 * Draws an overview sheet onto pages as title, chart, table and notes, either on a given paged
 * device or into PDF bytes. paintOverview sends the same sheet through writeSheet twice, first
 * with a PageWriter that only counts and then with one that paints. The page numbers are right
 * only if both runs break pages at the same places, so each step has to advance y by the same
 * amount whether or not it paints. Text is measured beforehand by fittedLines and printedHeader,
 * in the same layout units.
 */
#include "overviewprint.h"

#include "overviewchart.h"
#include "overviewsheet.h"

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBoundaryFinder>

#include <array>
#include <numeric>

namespace {

// Pages are laid out in units of a 96 dpi screen, whatever the device's
// resolution, so that the chart keeps the proportions it has on screen.
constexpr double kPageWidth = 680;
constexpr double kChartHeight = 300;
constexpr double kRowHeight = 18;
constexpr double kCellPadding = 4;
constexpr int kTextPixels = 11;
// A header word shrinks to fit its cell, but stays readable on paper.
constexpr int kSmallestHeaderPixels = 7;
constexpr double kRunningHeadHeight = 24;
constexpr double kFooterHeight = 20;

// The date column is the widest; the marks need room for three symbols.
constexpr std::array<double, 11> kColumnWeights{2.4, 1, 1, 1, 1.1, 1.1, 0.9, 0.9, 0.9, 1, 1.4};

// A size in pixels counts in layout units, which the painter's scale enlarges along with
// everything else; a point size would depend on the device's resolution.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The left edge and the width of each column.
std::vector<std::pair<double, double>> columnSpans(qsizetype columns)
{
    // The sum covers all eleven weights, so a column keeps its width even when fewer are asked
    // for; more than eleven would read past the array. The weights add up to 12.7, which makes the
    // date column 680 * 2.4 / 12.7, about 128 units wide.
    const double weights = std::accumulate(kColumnWeights.begin(), kColumnWeights.end(), 0.0);
    std::vector<std::pair<double, double>> spans;
    double x = 0;
    for (qsizetype column = 0; column < columns; ++column) {
        const double width = kPageWidth * kColumnWeights[size_t(column)] / weights;
        spans.emplace_back(x, width);
        x += width;
    }
    return spans;
}

// The words of a text, each keeping the blank after it, for fittedLines.
QStringList words(const QString &text)
{
    QStringList pieces = text.split(u' ');
    // The last word gets no blank, so the joined pieces give back the text: "a b" becomes "a " and
    // "b".
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        pieces[i] += u' ';
    return pieces;
}

// Places content from the top of the page down. Drawing depends on m_painter and the device's page
// change on m_device, but y and m_page move in either case.
class PageWriter
{
public:
    // Without a device it only counts the pages the sheet takes.
    PageWriter(double pageHeight, const QString &runningHead, QPagedPaintDevice *device = nullptr,
               QPainter *painter = nullptr, int pages = 0)
        : m_device(device)
        , m_painter(painter)
        , m_pageHeight(pageHeight)
        , m_runningHead(runningHead)
        , m_pages(pages)
    {
    }

    // Top edge of the next piece, in layout units from the top of the page. writeSheet also moves
    // it directly to leave gaps.
    double y = 0;

    int page() const { return m_page; }

    // Starts a new page unless height more fits on this one.
    bool ensureRoom(double height)
    {
        // The footer's strip stays free. On a page 1000 high content may reach 980, so a row of 18
        // fits at y 962 but not at 963.
        if (y + height <= m_pageHeight - kFooterHeight)
            return false;
        // The number has to be drawn before newPage, while the painter is still on the old page
        // and m_page still names it.
        finishPage();
        if (m_device)
            m_device->newPage();
        ++m_page;
        y = 0;
        // The running head takes the first 24 units, so content on a follow-on page starts below
        // it.
        line(m_runningHead, pixelFont(kTextPixels), kRunningHeadHeight);
        return true;
    }

    // Numbers the page; call once more after the last.
    void finishPage()
    {
        if (m_painter) {
            m_painter->setFont(pixelFont(kTextPixels));
            m_painter->drawText(QRectF(0, m_pageHeight - kFooterHeight, kPageWidth, kFooterHeight),
                                Qt::AlignHCenter | Qt::AlignBottom,
                                QStringLiteral("%1 / %2").arg(m_page).arg(m_pages));
        }
    }

    // Does not check for room; a caller that may reach the page's end calls ensureRoom first.
    void line(const QString &text, const QFont &font, double height)
    {
        if (m_painter) {
            m_painter->setFont(font);
            m_painter->drawText(QRectF(0, y, kPageWidth, height), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        y += height;
    }

    void scene(QGraphicsScene &scene, double height)
    {
        if (m_painter)
            scene.render(m_painter, QRectF(0, y, kPageWidth, height), scene.sceneRect());
        y += height;
    }

    void header(const PrintedHeader &header)
    {
        if (m_painter) {
            m_painter->fillRect(QRectF(0, y, kPageWidth, header.height), QColor(0xee, 0xee, 0xee));
            for (const PrintedHeaderCell &cell : header.cells) {
                m_painter->setFont(cell.font);
                const double spacing = QFontMetricsF(cell.font).lineSpacing();
                // Centres the block of lines in the cell: two lines of 13 in a height of 32 leave
                // 6, so the first starts 3 below the top.
                const double top = y + cell.text.top() + (cell.text.height() - spacing * cell.lines.size()) / 2;
                for (qsizetype i = 0; i < cell.lines.size(); ++i)
                    m_painter->drawText(QRectF(cell.text.left(), top + i * spacing, cell.text.width(), spacing),
                                        Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, cell.lines[i]);
            }
        }
        rule(header.height);
    }

    void row(const QStringList &cells, bool emphasised)
    {
        if (m_painter) {
            m_painter->setFont(pixelFont(kTextPixels, emphasised));
            const auto spans = columnSpans(cells.size());
            for (qsizetype column = 0; column < cells.size(); ++column) {
                // Columns between the first and the last are right-aligned, so that the digits of
                // their figures line up.
                const Qt::Alignment align = column == 0 ? Qt::AlignLeft
                                            : column == cells.size() - 1 ? Qt::AlignHCenter
                                                                         : Qt::AlignRight;
                const auto [x, width] = spans[size_t(column)];
                m_painter->drawText(QRectF(x + kCellPadding, y, width - 2 * kCellPadding, kRowHeight),
                                    align | Qt::AlignVCenter, cells[column]);
            }
        }
        rule(kRowHeight);
    }

    // A note under the table, broken into lines only between its pieces.
    void note(const QStringList &pieces)
    {
        // An empty text arrives from words as one empty piece, so the joined text is tested too.
        // Without this return an empty note would still add the gap below.
        if (pieces.isEmpty() || pieces.join(QString()).isEmpty())
            return;
        const QFont font = pixelFont(kTextPixels);
        const QFontMetricsF metrics(font);
        const QStringList lines = fittedLines(pieces, metrics, kPageWidth);
        y += 4;
        for (const QString &text : lines) {
            // Asked for line by line, so a long note can run on to the next page.
            ensureRoom(metrics.lineSpacing());
            line(text, font, metrics.lineSpacing());
        }
    }

private:
    // Moves below a table row of the height, under a thin line.
    void rule(double height)
    {
        if (m_painter) {
            m_painter->setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0.5));
            m_painter->drawLine(QPointF(0, y + height), QPointF(kPageWidth, y + height));
            // Text is drawn with the current pen, so without this reset the next row would come
            // out grey.
            m_painter->setPen(Qt::black);
        }
        y += height;
    }

    QPagedPaintDevice *m_device;
    QPainter *m_painter;
    double m_pageHeight;
    QString m_runningHead;
    int m_pages;
    int m_page = 1;
};

void writeSheet(PageWriter &page, const OverviewSheet &sheet, QGraphicsScene &chart)
{
    page.line(QStringLiteral("集計 ") + sheet.title, pixelFont(18, true), 28);
    page.y += 8;
    page.scene(chart, kChartHeight);
    page.y += 12;

    const PrintedHeader header = printedHeader(sheet.columns);
    page.header(header);
    const auto tableRow = [&](const QStringList &cells, bool emphasised) {
        // A row that starts a new page gets the column header above it again. The total and
        // average rows take the same path.
        if (page.ensureRoom(kRowHeight))
            page.header(header);
        page.row(cells, emphasised);
    };
    for (const OverviewRow &row : sheet.rows)
        tableRow(row.cells, false);
    tableRow(sheet.totalRow, true);
    tableRow(sheet.averageRow, true);
    page.y += 6;
    for (const QString *text : {&sheet.completeMeals, &sheet.saltSummary, &sheet.balanceSummary})
        page.note(words(*text));
    // Paper has room for every name, and no name is cut in two.
    page.note(sheet.unknownFoodsPieces);
    page.note(words(balanceLegend()));
}

} // namespace

QStringList fittedLines(const QStringList &pieces, const QFontMetricsF &metrics, double width)
{
    // Trimmed before measuring, so the blank kept after a word never pushes that word to the next
    // line.
    const auto fits = [&](const QString &text) { return metrics.horizontalAdvance(text.trimmed()) <= width; };
    QStringList lines;
    QString current;
    for (const QString &piece : pieces) {
        if (fits(current + piece)) {
            current += piece;
            continue;
        }
        // The piece does not fit behind the current text, so that line is closed and the piece
        // begins the next. Before the first piece there is nothing to close.
        if (!current.trimmed().isEmpty())
            lines.append(current.trimmed());
        current = piece;
        // Cut between characters, as many on each line as fit, never fewer than one.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, current);
        // Only a piece wider than a whole line gets here. What remains after the cuts stays in
        // current, so that later pieces can still join it.
        while (!fits(current)) {
            // The first boundary is taken without measuring, so each round removes something and
            // the loop ends even when a single character is wider than the line.
            qsizetype cut = characters.toNextBoundary();
            for (qsizetype next = characters.toNextBoundary(); next > 0 && fits(current.first(next));
                 next = characters.toNextBoundary())
                cut = next;
            lines.append(current.first(cut).trimmed());
            current.remove(0, cut);
            // The finder's positions belong to the text before the cut, so it starts anew on the
            // rest.
            characters = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, current);
        }
    }
    if (!current.trimmed().isEmpty())
        lines.append(current.trimmed());
    return lines;
}

PrintedHeader printedHeader(const QStringList &columns)
{
    PrintedHeader header;
    header.height = kRowHeight;
    const auto spans = columnSpans(columns.size());
    for (qsizetype column = 0; column < columns.size(); ++column) {
        const QStringList pieces = words(columns[column]);
        const double width = spans[size_t(column)].second - 2 * kCellPadding;
        PrintedHeaderCell cell;
        cell.font = pixelFont(kTextPixels, true);
        // Shrinks until the longest word fits on a line by itself; the words may still stand on
        // several lines. If none of the sizes is small enough, the font stays at the smallest and
        // fittedLines cuts the word.
        for (int pixels = kTextPixels; pixels >= kSmallestHeaderPixels; --pixels) {
            cell.font.setPixelSize(pixels);
            const QFontMetricsF metrics(cell.font);
            if (std::ranges::all_of(pieces, [&](const QString &word) {
                    return metrics.horizontalAdvance(word.trimmed()) <= width;
                }))
                break;
        }
        cell.lines = fittedLines(pieces, QFontMetricsF(cell.font), width);
        // The height stays 0 until all cells are measured, since the tallest one decides it for
        // the whole header.
        cell.text = QRectF(spans[size_t(column)].first + kCellPadding, kCellPadding / 2, width, 0);
        // Two lines with a spacing of 14 need 28 + 4 = 32 units; a header is never lower than an
        // ordinary row.
        header.height = std::max(header.height,
                                 QFontMetricsF(cell.font).lineSpacing() * cell.lines.size() + kCellPadding);
        header.cells.push_back(cell);
    }
    for (PrintedHeaderCell &cell : header.cells)
        cell.text.setHeight(header.height - kCellPadding);
    return header;
}

void paintOverview(QPagedPaintDevice &device, const OverviewSheet &sheet)
{
    QPainter painter(&device);
    const QRect viewport = painter.viewport();
    // A viewport 1360 wide and 2000 high gives a scale of 2 and a page height of 1000 layout
    // units.
    const double scale = viewport.width() / kPageWidth;
    painter.scale(scale, scale);
    const double pageHeight = viewport.height() / scale;

    // The chart drawn as it is, through a scene of its own: its text stays
    // text and its bars stay shapes.
    QGraphicsScene scene;
    QChart *chart = overviewChart(sheet);
    // The scene takes ownership of the chart and deletes it when this function ends.
    scene.addItem(chart);
    // No view sizes the chart here, so it gets its size by hand; the changed plot area then
    // selects the date labels that fit.
    chart->setGeometry(QRectF(0, 0, kPageWidth, kChartHeight));
    scene.setSceneRect(0, 0, kPageWidth, kChartHeight);

    // Laid out once to count the pages, so that each can say "2 / 3".
    const QString runningHead = QStringLiteral("集計 ") + sheet.title;
    PageWriter counter(pageHeight, runningHead);
    writeSheet(counter, sheet, scene);
    // The counting run ends on its last page, so its page number is the total.
    PageWriter page(pageHeight, runningHead, &device, &painter, counter.page());
    writeSheet(page, sheet, scene);
    page.finishPage();
}

QByteArray overviewPdf(const OverviewSheet &sheet)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Page size, margins and resolution have to be set before paintOverview opens its painter,
        // whose viewport follows from them: 210 mm less 30 mm of margins at 300 dpi is about 2126
        // dots, a scale of roughly 3.1.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("集計 ") + sheet.title);
        writer.setCreator(QStringLiteral("Pomari"));
        paintOverview(writer, sheet);
    }
    return buffer.data();
}
