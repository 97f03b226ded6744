#include "ui/aboutbox.h"

#include "settings/settingkeys.h"
#include "ui/twips.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace tunetrawl {

namespace {

// Outer size in twips, converted once into kOuterSize below.
constexpr double kOuterWidth = 6375, kOuterHeight = 4695;
constexpr QSize kLogoSize(288, 38);

// The program's logo, drawn rather than shipped as a picture.
QPixmap drawLogo()
{
    // The pixmap starts uninitialised; the full-rect fill below sets every pixel before any text
    // is drawn.
    QPixmap logo(kLogoSize);
    QPainter painter(&logo);
    // A horizontal gradient from the left edge (first colour) to the right edge (second colour).
    QLinearGradient fill(0, 0, kLogoSize.width(), 0);
    fill.setColorAt(0, QColor(0, 128, 128));
    fill.setColorAt(1, QColor(0, 48, 64));
    painter.fillRect(logo.rect(), fill);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setItalic(true);
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Inset 12 pixels from the left and centred vertically; a 26-pixel font fits inside the
    // 38-pixel height.
    painter.drawText(logo.rect().adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("TuneTrawl!"));
    return logo;
}

} // namespace

const QSize AboutBox::kOuterSize(toPixels(kOuterWidth), toPixels(kOuterHeight));

AboutBox::AboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // Until the window has a frame, the client area takes the whole outer size; keepOuterSize
    // shrinks it later.
    setFixedSize(kOuterSize); // the frame is subtracted once the window has one

    const QString version = toQString(kVersionText);

    auto *image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(drawLogo());
    // The logo is only a picture, so its text and the version go into the accessible name for
    // screen readers.
    image1->setAccessibleName(QStringLiteral("TuneTrawl! v") + version);
    image1->setGeometry(twipsRect(1005, 150, 4320, 570));

    // The build numbers come from compile-time macros, while the leading version text comes from
    // kVersionText.
    auto *lblVersion = new QLabel(versionText(TUNETRAWL_VERSION_MAJOR, TUNETRAWL_VERSION_MINOR,
                                              TUNETRAWL_VERSION_TWEAK),
                                  this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setGeometry(twipsRect(120, 840, 5940, 285));

    auto *lblCopyright = new QLabel(QStringLiteral("Copyright \u00a9 the TuneTrawl! developers. All rights reserved."), this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setAlignment(Qt::AlignCenter);
    lblCopyright->setGeometry(twipsRect(120, 1170, 5940, 285));

    auto *frameDisclaim = new QGroupBox(QStringLiteral("Software Disclaimer"), this);
    frameDisclaim->setObjectName(QStringLiteral("frameDisclaim"));
    frameDisclaim->setAccessibleName(frameDisclaim->title());
    QFont bold = frameDisclaim->font();
    bold.setBold(true);
    frameDisclaim->setFont(bold);
    frameDisclaim->setGeometry(twipsRect(120, 1560, 5940, 1860));

    // A child of the group box, so its geometry counts from the inside of the frame, not the
    // dialog.
    auto *lblDisclaim = new QLabel(QString(), frameDisclaim);
    lblDisclaim->setObjectName(QStringLiteral("lblDisclaim"));
    lblDisclaim->setAccessibleName(QStringLiteral("Software Disclaimer"));
    lblDisclaim->setFont(font()); // the frame's caption is bold, its text is not
    lblDisclaim->setWordWrap(true);
    lblDisclaim->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDisclaim->setGeometry(twipsRect(120, 330, 5700, 1410));

    auto *cmdCancel = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAccessibleName(QStringLiteral("OK"));
    // Enter presses OK; accept() ends the dialog, and with WA_DeleteOnClose set, as openOver sets
    // it, done() also deletes it.
    cmdCancel->setDefault(true);
    cmdCancel->setGeometry(twipsRect(2475, 3540, 1275, 420));
    connect(cmdCancel, &QPushButton::clicked, this, &AboutBox::accept);
}

AboutBox::~AboutBox() = default;

AboutBox *AboutBox::openOver(QWidget *mainWindow)
{
    auto *box = new AboutBox(mainWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open(); // window-modal: no nested event loop
    return box;
}

// For example versionText(3, 0, 12) gives "Version " followed by kVersionText and then " Build
// (3.0.12)".
QString AboutBox::versionText(int major, int minor, int revision)
{
    return QStringLiteral("Version ") + toQString(kVersionText) + QStringLiteral(" Build (") +
           QString::number(major) + QLatin1Char('.') + QString::number(minor) + QLatin1Char('.') +
           QString::number(revision) + QLatin1Char(')');
}

bool AboutBox::event(QEvent *event)
{
    // The base handles the event first, so the frame geometry already reflects the show, move or
    // resize when keepOuterSize reads it; its result is returned unchanged.
    const bool handled = QDialog::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        keepOuterSize(); // the frame is known (or changes) only once the window is shown
        break;
    default:
        break;
    }
    return handled;
}

void AboutBox::keepOuterSize()
{
    // Frame thickness is the outer size minus the client size. For example, if kOuterSize were 425
    // by 313 and the frame 16 by 39, the client becomes 409 by 274.
    const QSize frame = frameGeometry().size() - size();
    const QSize client = kOuterSize - frame;
    // setFixedSize resizes the window, which raises another Resize event that comes back here;
    // comparing first stops that loop once all three sizes match.
    if (size() != client || minimumSize() != client || maximumSize() != client)
        setFixedSize(client);
}

} // namespace tunetrawl
