/*
 * Reads and writes numbers in line edits as text through the core value conversions, and sets two
 * kinds of box behaviour. One is a hex-only validator that also holds the box's length limit; the
 * other is an event filter that selects the whole text after focus arrives by mouse, Tab or
 * shortcut. SetHexWindow pads to the length limit, taken from the hex validator when the box has
 * one and from maxLength otherwise.
 */
#include "gui/widgets/edit_values.h"

#include <QFocusEvent>
#include <QTimer>
#include <QValidator>
#include <algorithm>

namespace {

std::string BoxText(const QLineEdit* box) {
    return box->text().toStdString();
}

// Holds the length limit itself: the box's own limit would cut a long paste short instead of
// refusing it.
class HexValidator : public QValidator {
  public:
    HexValidator(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
    int limit() const { return limit_; }

    State validate(QString& input, int&) const override {
        // Too long is Invalid rather than Intermediate, so QLineEdit refuses the whole edit and an
        // overlong paste changes nothing.
        if (input.size() > limit_) {
            return Invalid;
        }
        for (QChar c : input) {
            // Non-ASCII characters are refused before narrowing to char, so a wide character
            // cannot pass FilterHexChar by its low byte.
            if (c.unicode() > 0x7F || !FilterHexChar(static_cast<char>(c.unicode()))) {
                return Invalid;
            }
        }
        return Acceptable;
    }

  private:
    int limit_;
};

int LengthLimit(const QLineEdit* box) {
    // A hex box keeps its limit in the validator and leaves maxLength at Qt's default, so the
    // validator is asked first.
    if (const auto* hex = dynamic_cast<const HexValidator*>(box->validator())) {
        return hex->limit();
    }
    return box->maxLength();
}

// Selects after the click that gave the focus: the press itself places the cursor.
class SelectOnFocus : public QObject {
  public:
    explicit SelectOnFocus(QLineEdit* box) : QObject(box) { box->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Only user-driven focus selects; focus given by code or by a closing popup leaves the
            // text and cursor as they were.
            if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
                auto* box = static_cast<QLineEdit*>(watched);
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
            }
        }
        // false lets the FocusIn still reach the box.
        return false;
    }
};

}  // namespace

void SelectAllOnFocus(QLineEdit* box) {
    // The filter is parented to box and goes with it.
    new SelectOnFocus(box);
}

int isHexWindow(const QLineEdit* box) {
    // At most 16 characters, the hex digits of a u64, are tested.
    return isHex(std::string_view(BoxText(box)).substr(0, 16));
}

u64 GetHexWindow(const QLineEdit* box) {
    return HexTextValue(BoxText(box));
}

void SetHexWindow(QLineEdit* box, u64 value) {
    // A limit of 8 writes 0x1F as "0000001F"; a box whose maxLength is Qt's default still gets at
    // most 16 digits.
    const int digits = std::clamp(LengthLimit(box), 1, 16);
    box->setText(QString::fromStdString(HexText(value, static_cast<u32>(digits))));
}

u64 GetDecWindow(const QLineEdit* box) {
    return DecTextValue(BoxText(box));
}

void SetDecWindowU(QLineEdit* box, u64 value) {
    box->setText(QString::fromStdString(DecTextU(value)));
}

u64 GetFloatWindow(const QLineEdit* box, u32 size) {
    return FloatTextValue(BoxText(box), size);
}

void InstallHexFilter(QLineEdit* box, int limit) {
    // The validator is parented to box, which owns it.
    box->setValidator(new HexValidator(limit, box));
}
