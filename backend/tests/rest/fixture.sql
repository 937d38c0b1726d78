-- A small schema that shows each feature of the table interface: two
-- foreign keys from sites to people (embeds need a hint), units under sites,
-- nulls to order by, arrays for the array operators, and test procedures.
CREATE TABLE public.fx_people (
    id integer PRIMARY KEY,
    name text NOT NULL,
    city text,
    score integer,
    tags text[] NOT NULL DEFAULT '{}',
    active boolean NOT NULL DEFAULT true
);
CREATE TABLE public.fx_sites (
    id integer PRIMARY KEY,
    name text NOT NULL,
    region text,
    owner_id integer,
    caretaker_id integer,
    CONSTRAINT fx_sites_owner_id_fkey FOREIGN KEY (owner_id) REFERENCES public.fx_people (id),
    CONSTRAINT fx_sites_caretaker_id_fkey FOREIGN KEY (caretaker_id) REFERENCES public.fx_people (id)
);
CREATE TABLE public.fx_units (
    id integer PRIMARY KEY,
    site_id integer NOT NULL,
    label text NOT NULL,
    floor integer,
    CONSTRAINT fx_units_site_id_fkey FOREIGN KEY (site_id) REFERENCES public.fx_sites (id)
);
CREATE TABLE public.fx_codes (
    code text PRIMARY KEY,
    qty integer NOT NULL DEFAULT 0,
    note text DEFAULT 'none'
);
ALTER TABLE public.fx_people ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.fx_sites ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.fx_units ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.fx_codes ENABLE ROW LEVEL SECURITY;
CREATE POLICY fx_people_all ON public.fx_people FOR ALL TO authenticated USING (true) WITH CHECK (true);
CREATE POLICY fx_sites_all ON public.fx_sites FOR ALL TO authenticated USING (true) WITH CHECK (true);
CREATE POLICY fx_units_all ON public.fx_units FOR ALL TO authenticated USING (true) WITH CHECK (true);
CREATE POLICY fx_codes_all ON public.fx_codes FOR ALL TO authenticated USING (true) WITH CHECK (true);

INSERT INTO public.fx_people (id, name, city, score, tags, active) VALUES
    (1, 'Ayşe', 'İzmir', 30, '{a,b}', true),
    (2, 'Bora', 'Ankara', NULL, '{b}', true),
    (3, 'Cem', 'İzmir', 10, '{}', false),
    (4, 'Deniz', NULL, 20, '{a,c}', true),
    (5, 'Ece, "Jr"', 'Bursa', 40, '{c}', true);
INSERT INTO public.fx_sites (id, name, region, owner_id, caretaker_id) VALUES
    (10, 'North', 'Marmara', 1, 2),
    (11, 'South', 'Ege', 2, NULL),
    (12, 'East', NULL, 1, 4);
INSERT INTO public.fx_units (id, site_id, label, floor) VALUES
    (100, 10, 'A1', 1), (101, 10, 'A2', 3), (102, 11, 'B1', 2), (103, 10, 'A3', NULL);
INSERT INTO public.fx_codes (code, qty) VALUES ('x', 1), ('y', 2);

CREATE FUNCTION public.fx_add(a integer, b integer DEFAULT 10) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT a + b $$;
CREATE FUNCTION public.fx_people_in(place text) RETURNS SETOF public.fx_people
LANGUAGE sql STABLE AS $$ SELECT * FROM public.fx_people WHERE city = place ORDER BY id $$;
CREATE FUNCTION public.fx_names(ids integer[]) RETURNS SETOF text
LANGUAGE sql STABLE AS $$ SELECT name FROM public.fx_people WHERE id = ANY (ids) ORDER BY id $$;
CREATE FUNCTION public.fx_bump(code_name text, amount integer) RETURNS void
LANGUAGE sql AS $$ UPDATE public.fx_codes SET qty = qty + amount WHERE code = code_name $$;
CREATE FUNCTION public.fx_caller() RETURNS json
LANGUAGE sql STABLE AS $$
    SELECT json_build_object('db_role', current_user, 'sub', auth.uid(), 'app_role', auth.app_role())
$$;
CREATE FUNCTION public.fx_fail(reason text) RETURNS integer
LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused: %', reason; END $$;
CREATE FUNCTION public.fx_summary(place text) RETURNS TABLE (people bigint, best integer)
LANGUAGE sql STABLE AS $$ SELECT count(*), max(score) FROM public.fx_people WHERE city = place $$;
GRANT EXECUTE ON FUNCTION public.fx_add(integer, integer), public.fx_people_in(text), public.fx_names(integer[]),
    public.fx_bump(text, integer), public.fx_caller(), public.fx_fail(text), public.fx_summary(text)
    TO anon, authenticated;

-- Documents with a JSON column (for JSON paths) and Turkish text (for text search).
CREATE TABLE public.fx_docs (
    id integer PRIMARY KEY,
    data jsonb NOT NULL DEFAULT '{}',
    body text NOT NULL DEFAULT ''
);
ALTER TABLE public.fx_docs ENABLE ROW LEVEL SECURITY;
CREATE POLICY fx_docs_all ON public.fx_docs FOR ALL TO authenticated USING (true) WITH CHECK (true);
INSERT INTO public.fx_docs (id, data, body) VALUES
    (1, '{"kind": "bakım", "floor": 3, "tags": ["kabin", "kapı"], "owner": {"name": "Şule Güneş"}}',
        'Asansör kabini bakımı yapıldı, kapı ayarlandı'),
    (2, '{"kind": "arıza", "floor": 12, "tags": ["motor"], "owner": {"name": "Ömer Çelik"}}',
        'Motor arızası: halat değişti'),
    (3, '{"kind": "bakım", "floor": 7, "tags": [], "owner": null}', 'Yıllık kontrol, kapı sensörü temizlendi'),
    (4, '{"floor": null}', '');

-- A procedure that writes, declared volatile as such procedures are.
CREATE FUNCTION public.fx_take(code_name text) RETURNS integer
LANGUAGE sql AS $$ UPDATE public.fx_codes SET qty = qty - 1 WHERE code = code_name RETURNING qty $$;
GRANT EXECUTE ON FUNCTION public.fx_take(text) TO anon, authenticated;
-- One left volatile (the default) that only reads: GET still serves it, read-only.
CREATE FUNCTION public.fx_qty(code_name text) RETURNS integer
LANGUAGE sql AS $$ SELECT qty FROM public.fx_codes WHERE code = code_name $$;
GRANT EXECUTE ON FUNCTION public.fx_qty(text) TO anon, authenticated;
