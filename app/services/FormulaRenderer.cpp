/*
 * Checks LaTeX formulas and renders them into cached bitmaps. Every public entry takes one
 * process-wide mutex, so the typesetter, its replacement and the picture cache are used by one
 * thread at a time. image validates with the same rules as error, looks up normalized source,
 * size, colour and width in the cache, and otherwise lays out, scales and paints the formula at
 * twice its size. Replacing the typesetter clears the cache, so no bitmap from the previous
 * typesetter is returned.
 */
#include "app/services/FormulaRenderer.h"

#include "core/PlainText.h"
#include "math/MathTypesetter.h"

#include <QPainter>

#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>

namespace FormulaRenderer {
namespace {

// Limit on the UTF-8 size of the normalized formula, the 8 KiB named in tooLongMessage.
constexpr int maximumBytes = 8192;
constexpr int cacheEntries = 80;
constexpr qint64 cacheCostLimit = 25165824; // 24 MiB of bitmaps

const QString emptyMessage = QStringLiteral("Scrivi una formula per vedere l’anteprima.");
const QString tooLongMessage = QStringLiteral("La formula è troppo lunga: usa al massimo 8 KiB di testo.");
const QString tooDeepMessage = QStringLiteral("La formula contiene troppe parentesi annidate.");
const QString bracesMessage = QStringLiteral("Controlla le parentesi della formula: una coppia è incompleta.");
const QString unknownCommandMessage = QStringLiteral("La formula contiene un comando LaTeX non supportato.");
const QString delimitersMessage = QStringLiteral("Controlla i delimitatori e le coppie \\left e \\right.");
const QString environmentMessage = QStringLiteral("Controlla l’ambiente matematico, le righe e le colonne.");
const QString otherMessage = QStringLiteral("Non riesco a leggere questa formula. Controlla la sintassi LaTeX.");

// Several parser error kinds share one message; characterNotFound goes with the brace errors.
// other and any unlisted value fall through to the generic message.
QString messageFor(MathErrorKind kind) {
    switch (kind) {
    case MathErrorKind::mismatchedBraces:
    case MathErrorKind::characterNotFound:
        return bracesMessage;
    case MathErrorKind::unknownCommand:
        return unknownCommandMessage;
    case MathErrorKind::missingDelimiter:
    case MathErrorKind::invalidDelimiter:
    case MathErrorKind::missingRight:
    case MathErrorKind::missingLeft:
        return delimitersMessage;
    case MathErrorKind::invalidEnvironment:
    case MathErrorKind::missingEnvironment:
    case MathErrorKind::missingBegin:
    case MathErrorKind::missingEnd:
    case MathErrorKind::invalidNumberOfColumns:
        return environmentMessage;
    case MathErrorKind::tooDeeplyNested:
        return tooDeepMessage;
    case MathErrorKind::other:
        break;
    }
    return otherMessage;
}

// A least-recently-used cache bounded by entry count and total cost.
class PictureCache {
public:
    // A hit is spliced to the front in constant time, marking it most recently used. The pointer
    // stays valid until that entry is evicted or the cache is cleared.
    const QImage* find(const QString& key) {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second);
        return &it->second->image;
    }

    // An image costing more than the whole budget is not cached. An existing key is replaced, not
    // duplicated. Then entries at the back are evicted until both the 80-entry limit and the cost
    // limit hold.
    void insert(const QString& key, const QImage& image, qint64 cost) {
        if (cost > cacheCostLimit)
            return;
        if (auto it = m_index.find(key); it != m_index.end()) {
            m_cost -= it->second->cost;
            m_order.erase(it->second);
            m_index.erase(it);
        }
        m_order.push_front({key, image, cost});
        m_index[key] = m_order.begin();
        m_cost += cost;
        while (int(m_order.size()) > cacheEntries || m_cost > cacheCostLimit) {
            const Entry& oldest = m_order.back();
            m_cost -= oldest.cost;
            m_index.erase(oldest.key);
            m_order.pop_back();
        }
    }

    void clear() {
        m_order.clear();
        m_index.clear();
        m_cost = 0;
    }

    int count() const { return int(m_order.size()); }
    qint64 cost() const { return m_cost; }

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 cost;
    };
    // The front holds the most recently used entry. m_index maps each key to its list node; list
    // iterators stay valid across splices.
    std::list<Entry> m_order;
    std::unordered_map<QString, std::list<Entry>::iterator> m_index;
    qint64 m_cost = 0;
};

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

PictureCache& cache() {
    static PictureCache instance;
    return instance;
}

// When non-null, it is used instead of the default typesetter. It is changed only through
// setTypesetter, under the lock.
MathTypesetter* replacement = nullptr;

MathTypesetter& typesetter() {
    return replacement ? *replacement : defaultMathTypesetter();
}

// An invalid colour, or one that does not convert to RGB, renders black.
QColor deviceColor(const QColor& color) {
    if (!color.isValid())
        return QColor(Qt::black);
    QColor rgb = color.toRgb();
    return rgb.isValid() ? rgb : QColor(Qt::black);
}

// Every input that changes the bitmap is part of the key. The colour enters as RGB fractions, so
// one colour given in different specs shares an entry.
QString keyFor(const QString& normalizedSource, double fontSize, const QColor& rgb, double maximumWidth) {
    return normalizedSource + QLatin1Char('|') + QString::number(fontSize) + QLatin1Char('|') +
           QString::number(maximumWidth) + QLatin1Char('|') + QString::number(rgb.redF()) + QLatin1Char(',') +
           QString::number(rgb.greenF()) + QLatin1Char(',') + QString::number(rgb.blueF());
}

// The caller must hold the lock. Checks in order: empty after normalization, over 8192 UTF-8
// bytes, a parser error, then no parsed list.
std::optional<QString> errorUnlocked(const QString& source) {
    const QString s = normalized(source);
    if (s.isEmpty())
        return emptyMessage;
    if (PlainText::utf8Size(s) > maximumBytes)
        return tooLongMessage;
    MathParseResult parsed = typesetter().parse(s);
    if (parsed.error)
        return messageFor(*parsed.error);
    if (!parsed.list)
        return otherMessage;
    return std::nullopt;
}

} // namespace

// After trimming, strips one pair of outer math delimiters. Display forms are tried before inline
// ones, so "$$x$$" loses both dollars; " \[ a+b \] " gives "a+b". The length test keeps a lone "$"
// from serving as both opener and closer.
QString normalized(const QString& source) {
    QString text = source.trimmed();
    static const std::pair<QLatin1String, QLatin1String> pairs[] = {
        {QLatin1String("\\["), QLatin1String("\\]")},
        {QLatin1String("\\("), QLatin1String("\\)")},
        {QLatin1String("$$"), QLatin1String("$$")},
        {QLatin1String("$"), QLatin1String("$")},
    };
    for (const auto& [open, close] : pairs) {
        if (text.size() >= open.size() + close.size() && text.startsWith(open) && text.endsWith(close))
            return text.mid(open.size(), text.size() - open.size() - close.size()).trimmed();
    }
    return text;
}

std::optional<QString> error(const QString& source) {
    std::lock_guard guard(lock());
    return errorUnlocked(source);
}

QString cacheKey(const QString& latex, double fontSize, const QColor& color, double maximumWidth) {
    return keyFor(normalized(latex), fontSize, deviceColor(color), maximumWidth);
}

std::optional<QImage> image(const QString& latex, double fontSize, const QColor& color, double maximumWidth) {
    std::lock_guard guard(lock());
    if (errorUnlocked(latex))
        return std::nullopt;
    const QColor rgb = deviceColor(color);
    const QString source = normalized(latex);
    const QString key = keyFor(source, fontSize, rgb, maximumWidth);
    if (const QImage* cached = cache().find(key))
        return *cached;

    // A NaN size falls back to 10 points; other sizes are clamped to 10–96.
    double size = std::isnan(fontSize) ? 10.0 : std::clamp(fontSize, 10.0, 96.0);
    std::unique_ptr<MathLayout> layout = typesetter().layout(source, size, rgb);
    if (!layout)
        return std::nullopt;
    const double w = layout->size().width(), h = layout->size().height();
    // Refuses layouts with a non-finite, zero or negative size, or wider than 100000 or taller
    // than 10000 points.
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0) || !(w < 100000) || !(h < 10000))
        return std::nullopt;
    const double widthLimit = maximumWidth > 40 ? maximumWidth : 40; // NaN falls back to 40 as well
    // The scale only shrinks, to fit the width limit and 300 points of height. Example: w 400, h
    // 50 and maximumWidth 200 give k 0.5, 200×25 points and a 400×50 pixel bitmap.
    const double k = std::min({1.0, widthLimit / w, 300.0 / h});
    const int pointWidth = int(std::ceil(w * k)), pointHeight = int(std::ceil(h * k));
    const int pixelWidth = std::max(1, 2 * pointWidth), pixelHeight = std::max(1, 2 * pointHeight);
    QImage bitmap(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.fill(Qt::transparent);
    {
        // The painter lives in its own block, so painting ends before the bitmap is cached and
        // returned.
        QPainter painter(&bitmap);
        if (!painter.isActive())
            return std::nullopt;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(2 * k, 2 * k);
        layout->draw(painter);
    }
    // Marks the doubled pixels so the image is displayed at its point size.
    bitmap.setDevicePixelRatio(2);
    // Cost is in bytes, four per ARGB32 pixel: 400×50×4 = 80000 in the example above.
    cache().insert(key, bitmap, qint64(pixelWidth) * pixelHeight * 4);
    return bitmap;
}

// The pointer is stored, not owned; nullptr returns to the default typesetter.
void setTypesetter(MathTypesetter* typesetter) {
    std::lock_guard guard(lock());
    replacement = typesetter;
    cache().clear();
}

void clearCache() {
    std::lock_guard guard(lock());
    cache().clear();
}

int cacheCount() {
    std::lock_guard guard(lock());
    return cache().count();
}

qint64 cacheCost() {
    std::lock_guard guard(lock());
    return cache().cost();
}

} // namespace FormulaRenderer
