#include "gui/widgets/byte_limits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QValidator>

namespace {

class ByteValidator : public QValidator {
  public:
    ByteValidator(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
    State validate(QString& input, int&) const override {
        return input.toUtf8().size() <= bytes_ ? Acceptable : Invalid;
    }

  private:
    int bytes_;
};

// The longest start of text that fits in bytes, ending on a whole character.
QString FittingStart(const QString& text, int bytes) {
    int size = 0;
    int end = 0;
    while (end < text.size()) {
        const int step = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int length = static_cast<int>(text.mid(end, step).toUtf8().size());
        if (size + length > bytes) {
            break;
        }
        size += length;
        end += step;
    }
    return text.left(end);
}

}  // namespace

void LimitBytes(QLineEdit* box, int bytes) {
    // The validator alone: the box's own length limit would cut a long paste to what fits
    // instead of refusing it.
    box->setValidator(new ByteValidator(bytes, box));
}

void LimitBytes(QPlainTextEdit* box, int bytes) {
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, bytes] {
        const QString text = box->toPlainText();
        if (text.toUtf8().size() > bytes) {
            const QSignalBlocker block(box);
            box->setPlainText(FittingStart(text, bytes));
            box->moveCursor(QTextCursor::End);
        }
    });
}
