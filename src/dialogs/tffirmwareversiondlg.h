#pragma once

// "Last available firmware": the newest firmware file the maker publishes for each printer model
// of the catalogue, read once per run from the maker's web server, with a Download button on
// every row.

#include "settings/globalsettings.h"
#include "web/firmwarelist.h"
#include "widgets/tfmaindlg.h"

#include <QFile>
#include <QPointer>
#include <QUrl>

class QPushButton;
class QTableWidget;
class TtavWebFileInfo;

class TFFirmwareVersionDlg : public TFMainDlg
{
    Q_OBJECT

public:
    // Makes the dialog at the first call (which reads the list from the settings' web server)
    // and shows it modally unless it is visible already.
    static void ShowFirmwareVersionDlg(QWidget *parent, const GlobalSettings &settings,
                                       bool debugMode);
    static TFFirmwareVersionDlg *instance() { return FFirmwareVersionDlg; }

    const QList<FirmwareList::Row> &rows() const { return FRows; }
    // The Download button of a row.
    void downloadRow(int row);

    ~TFFirmwareVersionDlg() override;

protected:
    void retranslateUi() override;

private:
    TFFirmwareVersionDlg(QWidget *parent, const GlobalSettings &settings, bool debugMode);
    void load(const QUrl &server);
    void fillTable();
    void debugLine(const QString &line);

    static QPointer<TFFirmwareVersionDlg> FFirmwareVersionDlg;
    TtavWebFileInfo *tavWebFileInfo1 = nullptr;
    QTableWidget *cxGrid1DBTableView1 = nullptr;
    QPushButton *FOk = nullptr;
    QList<FirmwareList::Row> FRows;
    bool FDebugMode = false;
    QFile FDebugFile;
};
