-- The new-contract wizard asks, while the tax number is typed, whether another
-- building already carries it; the lookup compares the trimmed number.
CREATE INDEX IF NOT EXISTS buildings_tax_number_trim_idx
    ON public.buildings (trim(tax_number)) WHERE tax_number IS NOT NULL;
