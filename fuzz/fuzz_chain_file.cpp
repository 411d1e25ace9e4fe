// Chain files: any bytes are read or refused with a reason, and a file that is read comes back
// the same through its own text.
#include <cstdlib>

#include "core/chain/chain_file.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInputFile file(data, size);
    ChainRecord record;
    std::string problem;
    const ChainRead read = ReadChainFile(file.path(), record, problem);
    if (read != ChainRead::Ok) {
        if (problem.empty()) {
            std::abort();
        }
        return 0;
    }
    if (record.Sizes.size() != record.Steps || record.Selected < 0 ||
        record.Selected > static_cast<int>(record.Steps)) {
        std::abort();
    }
    const std::string text = ChainFileText(record);
    const FuzzInputFile again(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    ChainRecord back;
    if (ReadChainFile(again.path(), back, problem) != ChainRead::Ok || back.Steps != record.Steps ||
        back.Selected != record.Selected || back.Sizes != record.Sizes ||
        back.Pending != record.Pending) {
        std::abort();
    }
    return 0;
}
