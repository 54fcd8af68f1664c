#include "tfmainform.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

TFMainForm::TFMainForm(QWidget *parent)
    : TFMainDlg(parent)
{
    setObjectName(QStringLiteral("FMainForm"));
    FMenuBar = new QMenuBar(this);
    File1 = FMenuBar->addMenu(QString());
    File1->setObjectName(QStringLiteral("File1"));
    Exit1 = File1->addAction(QString());
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Exit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    cxButtonClose = new QPushButton(this);
    cxButtonClose->setObjectName(QStringLiteral("cxButtonClose"));
    connect(cxButtonClose, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButtonClose);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(FMenuBar);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(589, 272);
    retranslateUi();
}

void TFMainForm::retranslateUi()
{
    setWindowTitle(tr("Quorvane"));
    File1->setTitle(tr("&File"));
    Exit1->setText(tr("E&xit"));
    cxButtonClose->setText(tr("&Close"));
}
