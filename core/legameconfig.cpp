#include "core/legameconfig.h"

#include "core/datamodel.h"

namespace core {

namespace {

forms::RecordBinding statoRecord(int recno)
{
    return forms::RecordBinding(tabelle::config, recno, campi::stato);
}

class ConfigValue : public forms::ValueBinding {
public:
    explicit ConfigValue(LegameConfig record) : m_record(std::move(record)) {}
    text::Value read() const override { return text::Value(text::Decimal(m_record.readStato())); }
    void write(const text::Value &value) const override { m_record.write(int(value.toDecimal().wholePart())); }

private:
    LegameConfig m_record;
};

} // namespace

int LegameConfig::readStato() const
{
    return int(statoRecord(recno).read().toDecimal().wholePart());
}

void LegameConfig::write(int stato) const
{
    QList<std::pair<QString, text::Value>> values{{campi::stato, text::Value(text::Decimal(stato))}};
    const std::optional<QString> &d = stato ? descrizOn : descrizOff;
    if (d)
        values.append({campi::descriz, text::Value(*d)});
    statoRecord(recno).writeFields(values);
}

std::shared_ptr<const forms::ValueBinding> legameConfig(int recno, std::optional<QString> descrizOn,
                                                        std::optional<QString> descrizOff)
{
    return std::make_shared<ConfigValue>(LegameConfig{recno, std::move(descrizOn), std::move(descrizOff)});
}

} // namespace core
