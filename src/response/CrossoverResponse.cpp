#include "CrossoverResponse.h"

#include "ChannelResponse.h"

ResponseCurve CrossoverResponse::update(const ProgramImage &image, int output)
{
    const int o = Response::outputOf(output);
    const ResponseCurve curve = Response::crossoverCurve(image, o);
    if (!Response::crossoverOff(image, o))
        m_rows[size_t(o)] = curve.db;
    return curve;
}

const CrossoverResponse::Row &CrossoverResponse::row(int output) const
{
    return m_rows[size_t(Response::outputOf(output))];
}

void CrossoverResponse::clear()
{
    for (Row &r : m_rows)
        r.fill(0.0);
}
