#include "datagen/core_stand_in.h"

namespace datagen {

double leading_number(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    double sign = 1;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            sign = -1;
        ++i;
    }
    double value = 0;
    bool digits = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        digits = true;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        double scale = 0.1;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            value += (text[i].unicode() - u'0') * scale;
            scale /= 10;
            digits = true;
            ++i;
        }
    }
    return digits ? sign * value : 0.0;
}

random_source::random_source() : engine_(std::random_device{}()) {}

random_source::random_source(quint64 seed) : engine_(seed) {}

void random_source::seed(quint64 value) { engine_.seed(value); }

qint64 random_source::in_range(qint64 low, qint64 high)
{
    return std::uniform_int_distribution<qint64>(low, high)(engine_);
}

double random_source::number() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

random_source& randomizer()
{
    static random_source source;
    return source;
}

} // namespace datagen
