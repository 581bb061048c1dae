#include "datamodules/zapis.h"

#include <exception>

#include "platform/exception.h"

void ZapisiUhvacenu(const std::string& prefiks, const std::string& bezPoruke) {
    try {
        throw;
    } catch (const platform::Exception& e) {
        Zapisi(prefiks + e.Message(), Critical);
    } catch (const std::exception& e) {
        Zapisi(prefiks + e.what(), Critical);
    } catch (...) {
        Zapisi(bezPoruke, Critical);
    }
}
