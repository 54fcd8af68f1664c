/*
 * Switches the program's look among five settings. Each look installs a ListPopupStyle proxy
 * around a base style made by QStyleFactory, together with an application palette and a style
 * sheet (an empty sheet where the look has none). g_current and g_applied remember the last look
 * set, so setting the same look again can be skipped. nativeStyleName records the platform's style
 * once, before the first change, so that Native can return to it. useListPopups wraps the platform
 * style in the proxy without choosing a look.
 */
#include "appstyle.h"

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace AppStyle {

namespace {

Look g_current = Native;
bool g_applied = false; // whether apply() set g_current's look

// The platform's own style, as it was before the first change.
QString nativeStyleName()
{
    // The static is filled by the first call and keeps that value from then on.
    static const QString name = QApplication::style()->name();
    return name;
}

QPalette standardPalette(const QString &styleName)
{
    // The temporary style only lends its palette and is deleted on return; a name the factory does
    // not know falls back to the application's current palette.
    const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    return style ? style->standardPalette() : QApplication::palette();
}

QPalette flatPalette()
{
    QPalette p = standardPalette(QStringLiteral("Fusion"));
    p.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    p.setColor(QPalette::Button, QColor(0xF4, 0xF4, 0xF4));
    return p;
}

QPalette office11Palette()
{
    // The blue of an Office 2003 window.
    QPalette p = standardPalette(QStringLiteral("Fusion"));
    p.setColor(QPalette::Window, QColor(0xD6, 0xE4, 0xF7));
    p.setColor(QPalette::Button, QColor(0xC3, 0xDA, 0xF9));
    p.setColor(QPalette::Highlight, QColor(0xFF, 0xC0, 0x6F));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    return p;
}

const char *const FlatSheet =
    "QPushButton, QToolButton { border: 1px solid #9a9a9a; background: #f4f4f4; padding: 2px 8px; }"
    "QPushButton:hover, QToolButton:hover { background: #ffffff; }"
    "QPushButton:pressed, QToolButton:pressed { background: #dcdcdc; }"
    "QPushButton:disabled { color: #9a9a9a; border-color: #c8c8c8; }"
    "QLineEdit, QComboBox { border: 1px solid #9a9a9a; background: white; padding: 1px 3px; }"
    "QLineEdit:disabled { background: #ececec; }";

const char *const UltraFlatSheet =
    "QPushButton, QToolButton { border: none; background: #e6e6e6; padding: 3px 8px; }"
    "QPushButton:hover, QToolButton:hover { background: #d0e4f7; }"
    "QPushButton:pressed, QToolButton:pressed { background: #b0cfee; }"
    "QPushButton:disabled { color: #a0a0a0; }"
    "QLineEdit, QComboBox { border: none; border-bottom: 1px solid #8a8a8a; background: white;"
    " padding: 1px 3px; }"
    "QLineEdit:disabled { background: #f0f0f0; border-bottom-color: #c8c8c8; }"
    "QGroupBox { border: none; border-top: 1px solid #c0c0c0; margin-top: 1.2em; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 4px; }";

// Every look drops the model list down as a list of ten rows: some styles (Fusion among them)
// would open it as a popup menu as tall as the screen.
class ListPopupStyle : public QProxyStyle
{
public:
    explicit ListPopupStyle(QStyle *style)
        : QProxyStyle(style)
    {
        // The proxy carries the base style's name as its object name.
        setObjectName(style ? style->name() : QString());
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void setLook(const QString &styleName, const QPalette &palette, const char *sheet)
{
    // QApplication takes ownership of the new proxy style.
    QApplication::setStyle(new ListPopupStyle(QStyleFactory::create(styleName)));
    QApplication::setPalette(palette);
    // An empty sheet also removes the sheet of an earlier Flat or UltraFlat look.
    qApp->setStyleSheet(QString::fromLatin1(sheet));
}

} // namespace

void apply(Look look)
{
    // Setting the same look again would only re-polish every widget.
    if (g_applied && look == g_current && dynamic_cast<ListPopupStyle *>(QApplication::style()))
        return;
    // Called before any setLook, so the recorded name is that of the platform's style and not of a
    // proxy set here.
    nativeStyleName();
    const QString fusion = QStringLiteral("Fusion");
    switch (look) {
    case Flat:
        setLook(fusion, flatPalette(), FlatSheet);
        break;
    case Standard: {
        const QString windows = QStringLiteral("Windows");
        setLook(windows, standardPalette(windows), "");
        break;
    }
    case UltraFlat:
        setLook(fusion, standardPalette(fusion), UltraFlatSheet);
        break;
    case Office11:
        setLook(fusion, office11Palette(), "");
        break;
    case Native: {
        setLook(nativeStyleName(), standardPalette(nativeStyleName()), "");
        break;
    }
    }
    g_current = look;
    g_applied = true;
}

void useListPopups()
{
    // Wraps only when the proxy is not installed yet, so a look that is already set keeps its base
    // style.
    if (!dynamic_cast<ListPopupStyle *>(QApplication::style())) {
        QApplication::setStyle(new ListPopupStyle(QStyleFactory::create(nativeStyleName())));
        // With g_applied cleared, the next apply of the same look is not skipped and sets its
        // palette and sheet again.
        g_applied = false; // no look of the menu's any more
    }
}

Look current()
{
    return g_current;
}

} // namespace AppStyle
