/*
 * Provides the process-wide typesetter: it parses with MathParser, lays out with MathLayoutEngine,
 * and wraps the formula in a layout that adds a fixed inset on every side.
 */
#include "math/MathTypesetter.h"

#include "math/MathLayoutEngine.h"
#include "math/MathParser.h"

namespace {

constexpr double inset = 4;

class NativeMathLayout final : public MathLayout {
public:
    NativeMathLayout(MathLayoutEngine::Formula formula, QRgb color) : m_formula(std::move(formula)), m_color(color) {}

    QSizeF size() const override {
        // For example, width 20, height 8 and depth 3 give a 28 by 19 size.
        return {m_formula.width + 2 * inset, m_formula.height + m_formula.depth + 2 * inset};
    }

    void draw(QPainter& painter) const override {
        // The baseline sits at inset plus the height above it, so the formula's top meets the top
        // inset.
        MathLayoutEngine::draw(m_formula, painter, inset, inset + m_formula.height, m_color);
    }

private:
    MathLayoutEngine::Formula m_formula;
    QRgb m_color;
};

class NativeMathTypesetter final : public MathTypesetter {
public:
    MathParseResult parse(const QString& source) const override { return MathParser::parse(source); }

    std::unique_ptr<MathLayout> layout(const QString& source, double fontSize, const QColor& color) const override {
        MathParseResult parsed = MathParser::parse(source);
        if (!parsed.list)
            return nullptr;
        MathLayoutEngine::Formula formula;
        // A parse error or a failed engine layout both yield nullptr; neither reports its reason.
        if (!MathLayoutEngine::layout(*parsed.list, fontSize, formula))
            return nullptr;
        return std::make_unique<NativeMathLayout>(std::move(formula), color.rgba());
    }
};

} // namespace

MathTypesetter& defaultMathTypesetter() {
    // One shared instance is created on the first call.
    static NativeMathTypesetter typesetter;
    return typesetter;
}
