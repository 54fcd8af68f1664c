// The MO reader on any bytes: never a read beyond the data, never more memory than the bound
// tied to the file's size (the run's memory limit would end it), and a catalogue exactly when
// there is no problem.

#include "translation/mocatalogue.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const MoCatalogue::Result result = MoCatalogue::parse(bytes);
    if (bool(result.catalogue) != (result.problem == MoCatalogue::Problem::None))
        std::abort();
    if (result.catalogue)
        (void)result.catalogue->lookup("&Close");
    return 0;
}
