-- A technician keeps his own profile's phone, e-mail and certificate number
-- up to date; who he is (name, identity number) and the firm's other fields
-- are the managers' to change. The edge action updateUser refuses the same.
CREATE FUNCTION internal.guard_technician_own_profile() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() OR NOT auth.is_technician()
       OR OLD.id IS DISTINCT FROM auth.uid() THEN
        RETURN NEW;
    END IF;
    IF NEW.name IS DISTINCT FROM OLD.name OR NEW.identity_number IS DISTINCT FROM OLD.identity_number
       OR NEW.customer_code IS DISTINCT FROM OLD.customer_code OR NEW.building_name IS DISTINCT FROM OLD.building_name
       OR NEW.company_name IS DISTINCT FROM OLD.company_name OR NEW.is_company IS DISTINCT FROM OLD.is_company
       OR NEW.status IS DISTINCT FROM OLD.status OR NEW.title IS DISTINCT FROM OLD.title
       OR NEW.tax_number IS DISTINCT FROM OLD.tax_number OR NEW.tax_office IS DISTINCT FROM OLD.tax_office
       OR NEW.sms_notification IS DISTINCT FROM OLD.sms_notification
       OR NEW.email_notification IS DISTINCT FROM OLD.email_notification
       OR NEW.created_at IS DISTINCT FROM OLD.created_at THEN
        RAISE EXCEPTION 'a technician changes only his phone, e-mail and certificate number' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER profiles_technician_own_guard BEFORE UPDATE ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.guard_technician_own_profile();
