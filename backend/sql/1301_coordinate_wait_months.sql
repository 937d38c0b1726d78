-- The months a technician still waits before correcting a building again, in
-- calendar months of the firm: six right after a correction, one in the last
-- month, none from the same day and time six months on. Dividing the days left
-- by an average month gave seven right after a correction made on the 31st of
-- March or of July (six calendar months of 183 or 184 days).
CREATE FUNCTION internal.coordinate_months_between(p_last timestamptz, p_now timestamptz) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN p_last IS NULL OR firm.wall(p_last) + interval '6 months' <= firm.wall(p_now) THEN 0
                ELSE coalesce((SELECT min(k)::integer FROM generate_series(1, 6) k
                               WHERE firm.wall(p_now) + make_interval(months => k) >= firm.wall(p_last) + interval '6 months'), 6)
           END
$$;

CREATE OR REPLACE FUNCTION internal.coordinate_months_remaining(p_last timestamptz) RETURNS integer
LANGUAGE sql STABLE AS $$ SELECT internal.coordinate_months_between(p_last, now()) $$;
