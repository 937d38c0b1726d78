-- The geocoding dashboard: where a building's coordinates may be written
-- from the table interface, and the places the local geocoder falls back on.

-- A building's coordinates and their geocoding fields are the managers' on
-- the table path (the dashboard's confirmation, edit, geocoding and reset);
-- field staff correct them on site through the coordinate action, which
-- checks the session, the distance and the six-month period.
CREATE FUNCTION internal.guard_building_coordinates() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    -- the reset of the geocoding data writes none: not confirmed
    NEW.is_confirmed := coalesce(NEW.is_confirmed, false);
    IF current_user <> 'authenticated' OR auth.is_manager() THEN
        RETURN NEW;
    END IF;
    IF NEW.latitude IS DISTINCT FROM OLD.latitude OR NEW.longitude IS DISTINCT FROM OLD.longitude
       OR NEW.geocoded_at IS DISTINCT FROM OLD.geocoded_at OR NEW.geocoding_source IS DISTINCT FROM OLD.geocoding_source
       OR NEW.geocoding_confidence IS DISTINCT FROM OLD.geocoding_confidence
       OR NEW.formatted_address IS DISTINCT FROM OLD.formatted_address
       OR NEW.is_confirmed IS DISTINCT FROM OLD.is_confirmed
       OR NEW.last_coordinate_update IS DISTINCT FROM OLD.last_coordinate_update
       OR NEW.coordinate_update_count IS DISTINCT FROM OLD.coordinate_update_count THEN
        RAISE EXCEPTION 'only managers change a building''s coordinates here' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER buildings_coordinates_guard BEFORE UPDATE ON public.buildings
    FOR EACH ROW EXECUTE FUNCTION internal.guard_building_coordinates();

-- Place names compared without case or Turkish letters ("İzmir" = "IZMIR").
CREATE FUNCTION internal.fold_place(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT lower(translate(btrim(coalesce(p_text, '')), 'ÇĞİIÖŞÜçğıöşü', 'cgiiosucgiosu'))
$$;

-- The centre of each province's seat: the geocoder's last resort when the
-- firm knows no building of the province.
CREATE TABLE internal.province_centres (
    province text PRIMARY KEY,
    latitude double precision NOT NULL,
    longitude double precision NOT NULL
);
INSERT INTO internal.province_centres (province, latitude, longitude) VALUES
    ('ADANA', 37.0000, 35.3213),
    ('ADIYAMAN', 37.7648, 38.2786),
    ('AFYONKARAHİSAR', 38.7507, 30.5567),
    ('AĞRI', 39.7191, 43.0503),
    ('AMASYA', 40.6499, 35.8353),
    ('ANKARA', 39.9334, 32.8597),
    ('ANTALYA', 36.8969, 30.7133),
    ('ARTVİN', 41.1828, 41.8183),
    ('AYDIN', 37.8444, 27.8458),
    ('BALIKESİR', 39.6484, 27.8826),
    ('BİLECİK', 40.1426, 29.9793),
    ('BİNGÖL', 38.8847, 40.4939),
    ('BİTLİS', 38.4006, 42.1095),
    ('BOLU', 40.7350, 31.6061),
    ('BURDUR', 37.7203, 30.2906),
    ('BURSA', 40.1885, 29.0610),
    ('ÇANAKKALE', 40.1553, 26.4142),
    ('ÇANKIRI', 40.6013, 33.6134),
    ('ÇORUM', 40.5506, 34.9556),
    ('DENİZLİ', 37.7765, 29.0864),
    ('DİYARBAKIR', 37.9144, 40.2306),
    ('EDİRNE', 41.6818, 26.5623),
    ('ELAZIĞ', 38.6810, 39.2264),
    ('ERZİNCAN', 39.7500, 39.5000),
    ('ERZURUM', 39.9043, 41.2679),
    ('ESKİŞEHİR', 39.7767, 30.5206),
    ('GAZİANTEP', 37.0662, 37.3833),
    ('GİRESUN', 40.9128, 38.3895),
    ('GÜMÜŞHANE', 40.4603, 39.4814),
    ('HAKKARİ', 37.5744, 43.7408),
    ('HATAY', 36.2021, 36.1600),
    ('ISPARTA', 37.7648, 30.5566),
    ('MERSİN', 36.8121, 34.6415),
    ('İSTANBUL', 41.0082, 28.9784),
    ('İZMİR', 38.4237, 27.1428),
    ('KARS', 40.6013, 43.0975),
    ('KASTAMONU', 41.3887, 33.7827),
    ('KAYSERİ', 38.7312, 35.4787),
    ('KIRKLARELİ', 41.7333, 27.2167),
    ('KIRŞEHİR', 39.1425, 34.1709),
    ('KOCAELİ', 40.7654, 29.9408),
    ('KONYA', 37.8746, 32.4932),
    ('KÜTAHYA', 39.4167, 29.9833),
    ('MALATYA', 38.3552, 38.3095),
    ('MANİSA', 38.6191, 27.4289),
    ('KAHRAMANMARAŞ', 37.5858, 36.9371),
    ('MARDİN', 37.3212, 40.7245),
    ('MUĞLA', 37.2153, 28.3636),
    ('MUŞ', 38.9462, 41.7539),
    ('NEVŞEHİR', 38.6939, 34.6857),
    ('NİĞDE', 37.9667, 34.6833),
    ('ORDU', 40.9839, 37.8764),
    ('RİZE', 41.0201, 40.5234),
    ('SAKARYA', 40.7569, 30.3783),
    ('SAMSUN', 41.2928, 36.3313),
    ('SİİRT', 37.9333, 41.9500),
    ('SİNOP', 42.0231, 35.1531),
    ('SİVAS', 39.7477, 37.0179),
    ('TEKİRDAĞ', 40.9833, 27.5167),
    ('TOKAT', 40.3167, 36.5500),
    ('TRABZON', 41.0015, 39.7178),
    ('TUNCELİ', 39.1079, 39.5401),
    ('ŞANLIURFA', 37.1591, 38.7969),
    ('UŞAK', 38.6823, 29.4082),
    ('VAN', 38.4891, 43.4089),
    ('YOZGAT', 39.8181, 34.8147),
    ('ZONGULDAK', 41.4564, 31.7987),
    ('AKSARAY', 38.3687, 34.0370),
    ('BAYBURT', 40.2552, 40.2249),
    ('KARAMAN', 37.1759, 33.2287),
    ('KIRIKKALE', 39.8468, 33.5153),
    ('BATMAN', 37.8812, 41.1351),
    ('ŞIRNAK', 37.5164, 42.4611),
    ('BARTIN', 41.6344, 32.3375),
    ('ARDAHAN', 41.1105, 42.7022),
    ('IĞDIR', 39.9237, 44.0450),
    ('YALOVA', 40.6500, 29.2667),
    ('KARABÜK', 41.2061, 32.6204),
    ('KİLİS', 36.7184, 37.1212),
    ('OSMANİYE', 37.0742, 36.2478),
    ('DÜZCE', 40.8438, 31.1565);
CREATE INDEX province_centres_folded_idx ON internal.province_centres (internal.fold_place(province));
