/*
 * Decides which characters a field of a given kind takes, and when a key ends the entry. The
 * character functions all rest on accepts(), so typed and inserted text follow one table. The
 * focus keys work as a pair: a press function records the key in the caller's keyDown, and
 * releaseFocusKey() moves the focus only if that record matches. The class itself holds no state.
 */
#include "ui/controls/EditFilter.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool acceptsPrintable(EditKind kind, char16_t c)
{
    switch (kind) {
    case EditKind::FrequencyQ:
        return c == u' ' || c == u'.' || isDigit(c) || c == u'K' || c == u'k';
    case EditKind::Level:
        return c == u' ' || c == u'-' || c == u'.' || isDigit(c);
    case EditKind::Crossover:
        // Each character is judged alone, so the letters of "Off" pass in any order; the text as a
        // whole is not checked here.
        return c == u' ' || c == u'-' || c == u'.' || isDigit(c) || c == u'F' || c == u'K' || c == u'O' || c == u'f'
               || c == u'k' || c == u'o';
    case EditKind::Delay:
        return c == u' ' || c == u'.' || isDigit(c);
    case EditKind::Text:
        return c != u'(' && c != u')';
    }
    return false;
}

} // namespace

bool EditFilter::accepts(EditKind kind, QChar ch)
{
    // True here means "not ours to refuse": control keys and non-ASCII characters pass.
    if (!isPrintableAscii(ch))
        return true;
    return acceptsPrintable(kind, ch.unicode());
}

QString EditFilter::filtered(EditKind kind, const QString &text, bool multiLine)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const char16_t c = ch.unicode();
        if (c == u'\r' || c == u'\n') {
            if (!multiLine)
                continue;
            // Skips the second half of "\r\n" so that it yields one line break, not two.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += u'\n';
            continue;
        }
        // These must go before accepts() is asked, since it lets through everything outside
        // printable ASCII. A pasted tab is dropped here.
        if (c < 32 || c == 127 || ch.category() == QChar::Other_Control || c == QChar::ParagraphSeparator
            || c == QChar::LineSeparator)
            continue;
        if (accepts(kind, ch))
            out += ch;
    }
    return out;
}

bool EditFilter::isFocusKey(EditKind kind, int key)
{
    const bool enterOrEscape = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    switch (kind) {
    case EditKind::FrequencyQ:
    case EditKind::Level:
    case EditKind::Crossover:
        return enterOrEscape || tab;
    // Tab is left out, so in this kind it keeps its normal focus handling.
    case EditKind::Delay:
        return enterOrEscape;
    case EditKind::Text:
        return false;
    }
    return false;
}

EditFilter::Release EditFilter::releaseFocusKey(EditKind kind, QKeyEvent *event, int &keyDown, QWidget *edit,
                                                QWidget *target)
{
    const int key = event->key();
    if (!isFocusKey(kind, key))
        return Release::NotFocusKey;
    event->accept();
    // Auto-repeat can send releases while the key is still held; returning before keyDown is
    // cleared keeps the record for the real release.
    if (event->isAutoRepeat())
        return Release::Swallowed;
    // Shift+Tab is pressed as Backtab but released as Tab if Shift goes up first, so the two count
    // as one key.
    const bool pressedHere = keyDown == key || (keyDown == Qt::Key_Backtab && key == Qt::Key_Tab)
                             || (keyDown == Qt::Key_Tab && key == Qt::Key_Backtab);
    keyDown = 0;
    if (!pressedHere)
        return Release::Swallowed;
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else
        edit->clearFocus();
    return Release::FocusHandedOver;
}

bool EditFilter::pressFocusKey(EditKind kind, QKeyEvent *event, int &keyDown)
{
    if (!isFocusKey(kind, event->key()))
        return false;
    // A repeat may come from a key already held when the focus arrived, so it is swallowed but not
    // recorded.
    if (!event->isAutoRepeat())
        keyDown = event->key();
    event->accept();
    return true;
}

bool EditFilter::pressTabKey(EditKind kind, QKeyEvent *event, int &keyDown)
{
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // Ctrl and Alt combinations with Tab are left to others.
    if (!tab || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    return pressFocusKey(kind, event, keyDown);
}

// Unlike filtered(), this keeps control characters: for the level kind "1a" gives "1", while "\r"
// comes back unchanged.
QString EditFilter::accepted(EditKind kind, const QString &typed)
{
    QString keep;
    for (QChar ch : typed)
        if (accepts(kind, ch))
            keep += ch;
    return keep;
}
