#pragma once

#include "tfmaindlg.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;

// The main window.
class TFMainForm : public TFMainDlg
{
    Q_OBJECT

public:
    explicit TFMainForm(QWidget *parent = nullptr);

protected:
    void retranslateUi() override;

private:
    QMenuBar *FMenuBar = nullptr;
    QMenu *File1 = nullptr;
    QAction *Exit1 = nullptr;
    QPushButton *cxButtonClose = nullptr;
};
