#pragma once

// The settings records of the port dialogs: what the user chose, read by the main window when
// it shows the port names and starts an update. They live as long as their dialog; every run
// starts from their defaults.

#include "workflow/updateworkflow.h"

#include <QString>

class TParallelPort
{
public:
    QString Port; // the device, as listed
};

class TSerialPort
{
public:
    QString Port; // the device, as listed
    quint32 BaudRate = Workflow::SerialLine().baudRate;
    quint8 ByteSize = Workflow::SerialLine().byteSize;
    quint8 StopBits = Workflow::SerialLine().stopBits; // 0 one, 1 one and a half, 2 two
    quint8 Parity = Workflow::SerialLine().parity;     // 0 none, 1 odd, 2 even

    Workflow::SerialLine line() const { return {BaudRate, ByteSize, Parity, StopBits}; }
};
