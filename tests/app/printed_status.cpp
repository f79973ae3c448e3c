/*
 * Keeps the writes starting with "alertx=" or "lprog1=", strips that prefix and joins the rest in
 * order, one per line.
 */
#include "printed_status.h"

std::string printedStatus(const std::vector<std::string>& writes)
{
    std::string printed;
    for (const std::string& write : writes) {
        for (const std::string prefix : {"alertx=", "lprog1="}) {
            if (write.starts_with(prefix)) {
                printed += write.substr(prefix.size()) + "\n";
            }
        }
    }
    return printed;
}
