#pragma once

// The USB port: a RAW document "Firmware update" of the print spooler, for the printer the
// request names (USBPrinterName). The command and the file go into the same document, which
// reaches the printer when the port is finished and is cancelled when the request is given up.

#include "portwriter.h"
#include "spooler.h"

std::unique_ptr<PortWriter> openSpoolerPort(std::unique_ptr<Spooler> spooler,
                                            const SendProperties &properties, PortOpenError *error);
