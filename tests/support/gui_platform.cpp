/*
 * Serves key values from memory: openKey() checks the root and the name, then hands out a FakeKey
 * that answers lookups from its own map of values.
 */
#include "gui_platform.h"

namespace {

class FakeKey : public KeyValueSource::Key {
public:
    explicit FakeKey(FakeKeyValues::Values values)
        : m_values(std::move(values)) {}
    std::optional<KeyValueData> value(const QString& name) const override {
        const auto it = m_values.find(name);
        if (it == m_values.end())
            return std::nullopt;
        return *it;
    }

private:
    FakeKeyValues::Values m_values;
};

} // namespace

std::unique_ptr<KeyValueSource::Key> FakeKeyValues::openKey(KeyRoot root, const QString& keyName,
                                                            quint32 access) const {
    // Noted before the checks, so an open that ends in nullptr is recorded too.
    accessAsked.append(access);
    if (root != KeyRoot::LocalMachine || m_refused.contains(keyName) || !m_keys.contains(keyName))
        return nullptr;
    return std::make_unique<FakeKey>(m_keys.value(keyName));
}
