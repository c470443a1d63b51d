#include "core/legameconfig.h"

#include "core/datamodel.h"

namespace core {

namespace {

forms::RecordBinding statoRecord(int recno)
{
    return forms::RecordBinding(tabelle::config, recno, campi::stato);
}

class ValoreConfig : public forms::ValueBinding {
public:
    explicit ValoreConfig(LegameConfig record) : m_record(std::move(record)) {}
    text::Value read() const override { return text::Value(text::Decimal(m_record.leggiStato())); }
    void write(const text::Value &value) const override { m_record.scriviStato(int(value.toDecimal().wholePart())); }

private:
    LegameConfig m_record;
};

} // namespace

int LegameConfig::leggiStato() const
{
    return int(statoRecord(recno).read().toDecimal().wholePart());
}

void LegameConfig::scriviStato(int stato) const
{
    QList<std::pair<QString, text::Value>> values{{campi::stato, text::Value(text::Decimal(stato))}};
    const std::optional<QString> &d = stato ? descrizAcceso : descrizSpento;
    if (d)
        values.append({campi::descriz, text::Value(*d)});
    statoRecord(recno).writeFields(values);
}

std::shared_ptr<const forms::ValueBinding> legameConfig(int recno, std::optional<QString> descrizAcceso,
                                                        std::optional<QString> descrizSpento)
{
    return std::make_shared<ValoreConfig>(LegameConfig{recno, std::move(descrizAcceso), std::move(descrizSpento)});
}

} // namespace core
